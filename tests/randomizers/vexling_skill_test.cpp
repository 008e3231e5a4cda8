/*
 * Checks the two randomizers that replace innate_tech in creature records with ids from a
 * technique table, one drawing from all ids and the other from those whose rank band matches the
 * creature's level. The tests build both tables as bytes and pass them to run, which loads them
 * into a Skill_loaded, randomizes, and verifies which bytes changed and that one clock reading was
 * used. Exact results depend on the seed, the table contents and the creature order, because the
 * creatures draw in turn from one engine.
 */
#include "randomizers/vexling_skill.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "formats/rank.h"
#include "support/technique_fixtures.h"

namespace {

using fixtures::Bytes;

using fixtures::seed;
// run widens the seed to 64 bits before multiplying, because from 5 seconds on the product no
// longer fits in 32 bits.
constexpr uint64_t nanoseconds_per_second = 1'000'000'000;

// The rank is the raw byte of the record, not the band: 0x00 and 0x0F are both rookie, 0x30 and
// 0xFF both mega.
struct Tech {
    uint8_t id;
    uint8_t rank;
};

// The innate value is only a starting point and survives when there is nothing to draw from.
struct Creature {
    uint8_t id;
    uint8_t level;
    uint8_t innate;
};

// Id 0x11 is both a rookie and a mega technique; id 0x05 only rookie. A skipped slot sits
// in the middle.
const std::vector<Tech> techs = {{0x10, 0x00}, {0x11, 0x0F}, {0x20, 0x10}, {0x21, 0x1F},
                                 {0x22, 0x1F}, {0x30, 0x20}, {0x40, 0x30}, {0x41, 0xFF},
                                 {0x11, 0x30}, {0x05, 0x00}};
// The levels lie on band edges, such as 0x0F and 0x10 or 0x2F and 0x30. No starting technique is
// an id in techs, so a kept value cannot be mistaken for a drawn one.
const std::vector<Creature> creatures = {{1, 0x1F, 0x99}, {2, 0x30, 0}, {3, 0x00, 7},
                                         {4, 0x2F, 1},    {5, 0x10, 2}, {6, 0x0F, 3}};

Bytes technique_table(const std::vector<Tech>& list) {
    std::vector<Skill_set> slots;
    for (const Tech& t : list) {
        slots.push_back(fixtures::technique(t.id, 0x00, t.rank));
        // True once at most, since the push inside takes the size to 4. A list of fewer than three
        // techniques gets no skipped slot, so an empty list stays empty.
        if (slots.size() == 3) {
            slots.push_back(fixtures::skipped_slot(0x33));
        }
    }
    return fixtures::wazadata_bytes(slots);
}

Bytes creature_table(const std::vector<Creature>& list) {
    std::vector<Vexling_set> records;
    for (const Creature& c : list) {
        Vexling_set record = fixtures::creature(c.id, c.level);
        record.innate_tech = c.innate;
        records.push_back(record);
    }
    return fixtures::table(records);
}

enum class Skill_variant { chaos, rank };

// Keeps both models and the random state together, so a test can inspect them after the randomizer
// is gone.
struct Skill_loaded {
    Skill_set_model skills;
    Vexling_set_model creatures;
    Job_random random{seed};
};

// Runs one variant and checks that only innate_tech bytes changed and the technique table
// did not change at all.
std::unique_ptr<Skill_loaded> run(Skill_variant variant, const Bytes& tech_bytes,
                                  const Bytes& creature_bytes, uint32_t run_seed = seed) {
    auto result = std::make_unique<Skill_loaded>();
    // Replaces the default seed before the randomizer is built, so that everything it does starts
    // from run_seed.
    result->random = Job_random(run_seed);
    fixtures::load(result->skills, tech_bytes);
    fixtures::load(result->creatures, creature_bytes);
    std::unique_ptr<Vexling_skill> randomizer;
    if (variant == Skill_variant::chaos) {
        randomizer = std::make_unique<Vexling_skill_randomizer>(&result->skills, &result->creatures,
                                                                result->random);
    } else {
        randomizer = std::make_unique<Vexling_skill_restriction>(
            &result->skills, &result->creatures, result->random);
    }
    randomizer->randomize();
    EXPECT_EQ(fixtures::bytes_of(result->skills), tech_bytes);
    for (std::size_t position :
         fixtures::changed_positions(creature_bytes, fixtures::bytes_of(result->creatures))) {
        // Needed beside the offset check, which alone would accept an innate_tech position behind
        // the last record.
        EXPECT_LT(position, result->creatures.count * sizeof(Vexling_set));
        EXPECT_EQ(position % sizeof(Vexling_set), offsetof(Vexling_set, innate_tech)) << position;
    }
    // One engine per run, from the first nanosecond reading.
    EXPECT_EQ(result->random.clock.next_nanoseconds(),
              uint64_t{run_seed} * nanoseconds_per_second + 1);
    return result;
}

// Collects the values in table order, so one vector comparison covers the number of creatures as
// well.
std::vector<uint8_t> innate_techs(Vexling_set_model& model) {
    std::vector<uint8_t> ids;
    for (uint32_t i = 0; i < model.count; ++i) {
        ids.push_back(model.get_data()[i].innate_tech);
    }
    return ids;
}

// The ten techniques give nine candidates because 0x11 counts once. Level is ignored: creature 1
// is a champion and gets 0x30, an ultimate technique.
TEST(Vexling_skill_randomizer, draws_once_from_all_distinct_ids_for_every_creature) {
    auto result = run(Skill_variant::chaos, technique_table(techs), creature_table(creatures));
    EXPECT_EQ(innate_techs(result->creatures),
              (std::vector<uint8_t>{0x30, 0x10, 0x10, 0x40, 0x40, 0x20}));
}

TEST(Vexling_skill_restriction, draws_from_the_band_of_the_creature_level) {
    // Level 0x1F gets a champion technique, 0x30 a mega one (0x11 is mega too).
    auto result = run(Skill_variant::rank, technique_table(techs), creature_table(creatures));
    // Creature 3, at level 0x00, picks 0x05 from the rookie ids 0x10, 0x11 and 0x05. Creature 4
    // has 0x30 as its only candidate.
    EXPECT_EQ(innate_techs(result->creatures),
              (std::vector<uint8_t>{0x22, 0x11, 0x05, 0x30, 0x22, 0x10}));
}

TEST(Vexling_skill_restriction, a_creature_whose_band_is_empty_keeps_its_technique_without_a_draw) {
    // No ultimate technique: creature 4 (level 0x2F) keeps 0x01 and the next creatures draw
    // as if it were not there.
    std::vector<Tech> without_ultimate;
    for (const Tech& t : techs) {
        if (t.id != 0x30) {
            without_ultimate.push_back(t);
        }
    }
    auto result =
        run(Skill_variant::rank, technique_table(without_ultimate), creature_table(creatures));
    // Creature 6 gets 0x11 here but 0x10 with the full table: creature 4 no longer uses up a draw,
    // so the later creatures move forward in the sequence.
    EXPECT_EQ(innate_techs(result->creatures),
              (std::vector<uint8_t>{0x22, 0x11, 0x05, 0x01, 0x22, 0x11}));
}

TEST(Vexling_skill, empty_tables_change_nothing_but_still_seed_the_engine) {
    struct Case {
        const char* name;
        Skill_variant variant;
        Bytes tech_bytes;
        Bytes creature_bytes;
    };
    const std::vector<Case> cases = {
        {"no technique, chaos", Skill_variant::chaos, technique_table({}),
         creature_table(creatures)},
        {"no technique, rank", Skill_variant::rank, technique_table({}), creature_table(creatures)},
        {"no creature, chaos", Skill_variant::chaos, technique_table(techs), creature_table({})},
        {"no creature, rank", Skill_variant::rank, technique_table(techs), creature_table({})},
        {"empty files", Skill_variant::rank, Bytes{}, Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.variant, c.tech_bytes, c.creature_bytes);
        // Stricter than run, which lets innate_tech change.
        EXPECT_EQ(fixtures::bytes_of(result->creatures), c.creature_bytes);
    }
}

TEST(Vexling_skill_restriction, every_innate_technique_comes_from_the_creature_band) {
    // Indexed directly with the result of rank_of, so the size must stay above the highest value
    // it returns.
    std::vector<std::set<uint8_t>> bands(5);
    for (const Tech& t : techs) {
        // Files 0x11 under two bands, because it has one record with rank 0x0F and another with
        // 0x30.
        bands[rank_of(t.rank)].insert(t.id);
    }
    std::set<std::pair<uint8_t, uint8_t>> seen;  // (creature rank, technique id)
    for (uint32_t s = 0; s < 300; ++s) {
        auto result =
            run(Skill_variant::rank, technique_table(techs), creature_table(creatures), s);
        for (uint32_t i = 0; i < result->creatures.count; ++i) {
            const Vexling_set& creature = result->creatures.get_data()[i];
            const Rank rank = rank_of(creature.level);
            EXPECT_TRUE(bands[rank].contains(creature.innate_tech)) << "seed " << s;
            seen.insert({rank, creature.innate_tech});
        }
    }
    // The id carried by a rookie and a mega record is a candidate in both bands.
    EXPECT_TRUE(seen.contains({rank_rookie, 0x11}));
    // With three candidates in each of the two bands, 300 seeds leave ample chances to draw 0x11.
    // The seeds are fixed, so the outcome is the same on each run of the test.
    EXPECT_TRUE(seen.contains({rank_mega, 0x11}));
}

TEST(Vexling_skill, same_seed_gives_the_same_bytes) {
    for (Skill_variant variant : {Skill_variant::chaos, Skill_variant::rank}) {
        // run builds its own Job_random from the default seed, so the first call leaves nothing
        // behind that could affect the second.
        auto first = run(variant, technique_table(techs), creature_table(creatures));
        auto second = run(variant, technique_table(techs), creature_table(creatures));
        EXPECT_EQ(fixtures::bytes_of(first->creatures), fixtures::bytes_of(second->creatures));
    }
}

TEST(Vexling_skill, arbitrary_bytes_stay_inside_the_tables) {
    // These totals prove that the arbitrary bytes really held records. With empty tables, the
    // checks in run would pass without testing a draw.
    uint32_t techniques = 0;
    uint32_t creatures_seen = 0;
    for (std::size_t size : fixtures::arbitrary_sizes) {
        for (uint32_t s = 0; s < 4; ++s) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(s));
            const Bytes tech_bytes = fixtures::arbitrary_wazadata(s * 7919 + size, size * 3);
            const Bytes creature_bytes = fixtures::arbitrary_bytes(s * 104729 + size, size);
            for (Skill_variant variant : {Skill_variant::chaos, Skill_variant::rank}) {
                auto result = run(variant, tech_bytes, creature_bytes, s);
                techniques += result->skills.count;
                creatures_seen += result->creatures.count;
            }
        }
    }
    EXPECT_GT(techniques, 100u);
    EXPECT_GT(creatures_seen, 100u);
}

}  // namespace
