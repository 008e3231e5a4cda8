// The sample image's data files exercise every record rule the randomizers meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "formats/rank.h"
#include "formats/technique_category.h"
#include "image/data_models.h"
#include "image/disc_image.h"
#include "randomizers/tech_exceptions.h"
#include "support/test_image.h"

namespace {

// Loads the five data models once from a freshly made sample image and lets every test inspect
// them read-only. The suite setup writes the image, opens it, reads the file table and then fills
// each model through it. The disc is closed when setup ends, so the tests work on what the models
// keep in memory. Each test scans one or more tables, gathers flags or sets of the values it
// meets, and then requires that the wanted variety occurred.
class Sample_content : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new krv_test::Temp_folder;
        const auto image_path = krv_test::make_sample_image(folder->path());
        const auto disc = open_krv_bin(image_path.string(), Image_access::read_only);
        const Disc_file& image = *disc;
        const File_table table = load_file_table(image, image_path.string());
        // The list type is spelled out because pointers to five different classes would not deduce
        // a common element type.
        for (Entity_model* model : std::initializer_list<Entity_model*>{
                 &encounters, &creatures, &techniques, &models, &domains}) {
            model->read_from_image(image, table);
        }
    }
    // The folder is a raw pointer so that its lifetime ends here, after the last test, and not at
    // program exit.
    static void TearDownTestSuite() { delete folder; }

    static bool is_creature(uint8_t id) {
        for (uint32_t i = 0; i < creatures.count; ++i) {
            if (creatures.data[i].id == id) {
                return true;
            }
        }
        return false;
    }

    static inline krv_test::Temp_folder* folder = nullptr;
    static inline Enemy_set_model encounters;
    static inline Vexling_set_model creatures;
    static inline Skill_set_model techniques;
    static inline Modeldt0 models;
    static inline Data4000 domains;
};

TEST_F(Sample_content, every_table_ends_before_its_extent_does) {
    // Room for one more whole record remains after the counted ones, so the count was not cut off
    // by the end of the data. The lines below ask the same of the other tables, adding the offset
    // where a table starts later in its file.
    EXPECT_LT((encounters.count + 1) * sizeof(Enemy_set), encounters.size);
    EXPECT_LT((creatures.count + 1) * sizeof(Vexling_set), creatures.size);
    EXPECT_LT(models.get_start_data()[0] + (models.count + 1) * sizeof(Model_set), models.size);
    EXPECT_LT(792 + (domains.count + 1) * sizeof(Domain_set), domains.size);
    // The kept records are pointers into the buffer and need not be adjacent, so the end is
    // measured from the last pointer, not from the count.
    EXPECT_LT(reinterpret_cast<uint8_t*>(techniques.records.back()) + sizeof(Skill_set),
              techniques.buffer.get() + techniques.size);
}

TEST_F(Sample_content, encounters_cover_every_slot_pattern) {
    ASSERT_GT(encounters.count, 66u) << "every story position lies inside the table";
    bool kind_a = false, kind_b = false, ordinary = false, all_empty = false, gap = false,
         repeat = false, hidden = false;
    for (uint32_t i = 0; i < encounters.count; ++i) {
        const Enemy_set& record = encounters.data[i];
        kind_a |= record.kind == 0x37;
        kind_b |= record.kind == 0x1A;
        ordinary |= !is_fixed_encounter(record);
        const auto& v = record.vexlings;
        all_empty |= v[0].id == 0 && v[1].id == 0 && v[2].id == 0;
        gap |= v[0].id == 0 && v[1].id != 0;
        // The test for 0 keeps two empty slots from counting as a repeated creature.
        repeat |= v[0].id != 0 && v[0].id == v[1].id;
        for (const auto& slot : v) {
            // Hidden means a used slot whose id has no record in the creature table.
            hidden |= slot.id != 0 && !is_creature(slot.id);
        }
    }
    EXPECT_TRUE(kind_a && kind_b && ordinary);
    EXPECT_TRUE(all_empty && gap && repeat && hidden);
}

TEST_F(Sample_content, creatures_cover_every_rank_and_a_repeated_id) {
    std::set<int> ranks;
    std::set<uint8_t> ids;
    bool repeated = false, code_out_of_range = false;
    for (uint32_t i = 0; i < creatures.count; ++i) {
        ranks.insert(rank_of(creatures.data[i].level));
        // insert reports false in second when the id was already in the set, which marks a repeat.
        repeated |= !ids.insert(creatures.data[i].id).second;
        code_out_of_range |= creatures.data[i].vexolution_code > 7;
    }
    EXPECT_EQ(ranks.size(), 4u);
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(code_out_of_range);
}

TEST_F(Sample_content, techniques_skip_slots_and_match_every_assist_rule) {
    // The start offset is a little-endian 16-bit value: bytes 0x34, 0x12 would give 0x1234.
    const std::size_t start = techniques.get_start_data()[0] | techniques.get_start_data()[1] << 8;
    // More whole records fit between the start and the end of the file than the model kept, so
    // some slots were passed over.
    EXPECT_GT((techniques.size - start) / sizeof(Skill_set), techniques.count);

    const std::vector<Skill_model2> rules = make_assist_rules();
    std::set<std::size_t> best_rules;
    std::set<uint8_t> ids;
    std::set<int> attack_bands;
    bool repeated = false, assist_without_rule = false;
    for (const Skill_set* technique : techniques.records) {
        repeated |= !ids.insert(technique->id).second;
        if (is_attack(technique->category)) {
            attack_bands.insert(rank_of(technique->rank));
        }
        if (!is_assist(technique->category)) {
            continue;
        }
        // rules.size() serves as "no match yet", as it is one past the last valid index.
        std::size_t best = rules.size();
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const auto& rule = rules[r];
            // A rule without tests must be excluded here, because all_of is true for an empty
            // range and it would match every technique of its type.
            const bool matches =
                !rule.tests.empty() && rule.type == get_type(technique->category) &&
                std::all_of(rule.tests.begin(), rule.tests.end(), [&](const Binary& test) {
                    return technique->effect[test.index] == test.value;
                });
            // The rule with the most tests wins, and a tie keeps the earlier one: with matching
            // rules of 1, 2 and 2 tests, the second is chosen.
            if (matches && (best == rules.size() || rule.tests.size() > rules[best].tests.size())) {
                best = r;
            }
        }
        if (best == rules.size()) {
            assist_without_rule = true;
        } else {
            best_rules.insert(best);
        }
    }
    // Each rule must be the best one for some technique; merely matching behind a more specific
    // rule is not enough.
    EXPECT_EQ(best_rules.size(), rules.size());
    EXPECT_TRUE(assist_without_rule);
    EXPECT_TRUE(repeated);
    EXPECT_EQ(attack_bands.size(), 4u);
}

TEST_F(Sample_content, the_model_table_names_hidden_creatures) {
    std::set<uint8_t> hidden;
    for (uint32_t i = 0; i < models.count; ++i) {
        const uint8_t id = model_vexling_id(models.data[i]);
        if (!is_creature(id)) {
            hidden.insert(id);
        }
    }
    EXPECT_GE(hidden.size(), 3u);
    EXPECT_EQ(hidden.count(0), 0u) << "no model names creature 0";
}

TEST_F(Sample_content, more_than_29_domains_with_shared_tracks) {
    // Stops the test on a short table, since index 28 is read below.
    ASSERT_GT(domains.count, 29u);
    std::set<uint8_t> tracks;
    for (uint32_t i = 0; i < domains.count; ++i) {
        tracks.insert(domains.data[i].music);
    }
    EXPECT_GT(tracks.size(), 1u);
    // Fewer distinct tracks than domains means that at least two domains share one.
    EXPECT_LT(tracks.size(), domains.count);
    EXPECT_NE(domains.data[28].music, 23) << "the forced track is visible as a change";
}

}  // namespace
