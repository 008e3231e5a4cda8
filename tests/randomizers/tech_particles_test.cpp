/*
 * Exercises the randomizer that spreads launch blocks taken from non-exception techniques over a
 * technique table. Small tables are built from rows, loaded into a model, passed through
 * randomize() and compared with the bytes they started from. The main helper also reports a change
 * outside the launch blocks of the records. One test replays a separately seeded generator, which
 * pins the number and order of draws as well as the blocks.
 */
#include "randomizers/tech_particles.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/technique_fixtures.h"
#include "support/test_image.h"

namespace {

using fixtures::Bytes;

using fixtures::seed;

// Fills the six words with consecutive values, so blocks of different bases differ in each word:
// block(0xA) holds 0xA000A to 0xA000F and block(0xB) holds 0xB000B to 0xB0010.
Tech_model block(uint32_t base) {
    Tech_model model;
    for (uint32_t k = 0; k < 6; ++k) {
        model.words[k] = base * 0x10001u + k;
    }
    return model;
}

const Tech_model block_a = block(0xA);
const Tech_model block_b = block(0xB);
const Tech_model block_c = block(0xC);
// Block B with one byte changed.
const Tech_model block_b2 = [] {
    Tech_model model = block(0xB);
    // Turns the last word from 0xB0010 into 0xB0110 and leaves the other five equal to block B, so
    // a comparison that stops early would take the two for duplicates.
    model.words[5] ^= 0x0100;
    return model;
}();

struct Row {
    uint8_t id;
    Tech_model launch;
};

// Records in table order with a skipped slot after the second.
Bytes particle_table(const std::vector<Row>& rows) {
    std::vector<Skill_set> slots;
    for (const Row& row : rows) {
        Skill_set tech = fixtures::technique(row.id, 0x00, 0x00);
        tech.launch = row.launch;
        slots.push_back(tech);
        // True once at most, because the added slot raises the size to 3 before the next row.
        // Tables of fewer than two rows get no skipped slot.
        if (slots.size() == 2) {
            slots.push_back(fixtures::skipped_slot(0x66));
        }
    }
    return fixtures::wazadata_bytes(slots);
}

struct Particles_loaded {
    Skill_set_model skills;
    Job_random random{seed};
};

// Runs the randomizer and checks that nothing but launch blocks of technique records moved.
std::unique_ptr<Particles_loaded> run(const Bytes& before, const std::string& config) {
    auto loaded = std::make_unique<Particles_loaded>();
    fixtures::load(loaded->skills, before);
    krv_test::Temp_folder folder("krv_tech_particles");
    Tech_particles_randomizer(&loaded->skills, loaded->random,
                              folder.write_text("exception_skill.config", config))
        .randomize();
    // Marks the bytes that may differ. Records are pointers into the loaded buffer, so subtracting
    // the buffer start gives a file offset. Skipped slots stay forbidden because no record points
    // at them.
    std::vector<bool> allowed(before.size(), false);
    for (const Skill_set* record : loaded->skills.records) {
        const auto start = reinterpret_cast<const uint8_t*>(record) - loaded->skills.buffer.get() +
                           offsetof(Skill_set, launch);
        std::fill(allowed.begin() + start, allowed.begin() + start + sizeof(Tech_model), true);
    }
    for (std::size_t position :
         fixtures::changed_positions(before, fixtures::bytes_of(loaded->skills))) {
        EXPECT_TRUE(allowed[position]) << position;
    }
    return loaded;
}

std::vector<Tech_model> launches(const Particles_loaded& loaded) {
    std::vector<Tech_model> blocks;
    for (const Skill_set* record : loaded.skills.records) {
        blocks.push_back(record->launch);
    }
    return blocks;
}

TEST(Tech_particles_randomizer, gives_every_record_a_block_of_a_non_exception_technique) {
    // Blocks collected: A, B, B2 (C belongs only to the exception F0, A is met twice).
    const Bytes before = particle_table(
        {{0x01, block_a}, {0x02, block_b}, {0xF0, block_c}, {0x03, block_a}, {0x04, block_b2}});
    auto loaded = run(before, "F0\n");
    // The pool is A, B, B2 at positions 0, 1, 2, so the picks 1, 0, 1, 2, 0 give B, A, B, B2, A.
    // F0 is the third record and receives B: an exception adds nothing to the pool but still gets
    // a new block.
    EXPECT_EQ(launches(*loaded),
              (std::vector<Tech_model>{block_b, block_a, block_b, block_b2, block_a}));
    // Reseeded, then one draw per record.
    Source_a reference;
    reference.srand(seed);
    std::vector<int> picks;
    for (int i = 0; i < 5; ++i) {
        picks.push_back(reference.rand() % 3);
    }
    EXPECT_EQ(picks, (std::vector<int>{1, 0, 1, 2, 0}));
    // Equal next values show that the pass made five draws, so neither collecting the pool nor the
    // skipped slot consumed one.
    EXPECT_EQ(loaded->random.source_a.rand(), reference.rand());
}

TEST(Tech_particles_randomizer, one_shared_block_stays_everywhere) {
    const Bytes before =
        particle_table({{0x01, block_a}, {0x02, block_a}, {0xF0, block_a}, {0x03, block_a}});
    auto loaded = run(before, "F0\n");
    EXPECT_EQ(fixtures::bytes_of(loaded->skills), before);
}

TEST(Tech_particles_randomizer, a_block_of_exceptions_only_disappears) {
    const Bytes before =
        particle_table({{0xF0, block_c}, {0x01, block_a}, {0xF1, block_c}, {0x02, block_b}});
    for (uint32_t s = 0; s < 50; ++s) {
        auto loaded = std::make_unique<Particles_loaded>();
        loaded->random = Job_random(s);
        fixtures::load(loaded->skills, before);
        krv_test::Temp_folder folder("krv_tech_particles_exceptions");
        Tech_particles_randomizer(&loaded->skills, loaded->random,
                                  folder.write_text("exception_skill.config", "F0\nF1\n"))
            .randomize();
        for (const Tech_model& launch : launches(*loaded)) {
            EXPECT_TRUE(launch == block_a || launch == block_b) << "seed " << s;
        }
    }
}

TEST(Tech_particles_randomizer, without_a_collectable_block_the_table_stays) {
    struct Case {
        const char* name;
        Bytes before;
        std::string config;
    };
    // With nothing collected the pool size is zero, so the pass must end before it reduces a draw
    // modulo that size.
    const std::vector<Case> cases = {
        {"every technique an exception",
         particle_table({{0xF0, block_a}, {0xF1, block_b}, {0xF0, block_c}}), "F0\nF1\n"},
        {"no technique", particle_table({}), ""},
        {"empty file", Bytes{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = run(c.before, c.config);
        EXPECT_EQ(fixtures::bytes_of(loaded->skills), c.before);
    }
}

TEST(Tech_particles_randomizer, a_bad_exception_line_stops_before_any_change) {
    const Bytes before = particle_table({{0x01, block_a}, {0x02, block_b}});
    Skill_set_model skills;
    fixtures::load(skills, before);
    Job_random random(seed);
    krv_test::Temp_folder folder("krv_tech_particles_bad");
    const auto config = folder.write_text("exception_skill.config", "80000000\n");
    // Construction stands outside the error check, so the exception has to come from randomize(),
    // before a launch block is written.
    Tech_particles_randomizer randomizer(&skills, random, config);
    EXPECT_EQ(krv_test::error_of([&] { randomizer.randomize(); }),
              "Bad line 1 in " + config.string() + ": \"80000000\"");
    EXPECT_EQ(fixtures::bytes_of(skills), before);
}

TEST(Check_launch_duplication, compares_all_six_words) {
    Skill_set record = fixtures::technique(0x01, 0x00, 0x00);
    record.launch = block_b2;
    // An empty list holds no duplicate. In the next check block B differs from the record in its
    // sixth word alone, which must be enough to return false.
    EXPECT_FALSE(check_launch_duplication({}, &record));
    EXPECT_FALSE(check_launch_duplication({block_a, block_b}, &record));
    EXPECT_TRUE(check_launch_duplication({block_a, block_b2}, &record));
}

TEST(Tech_particles_randomizer, same_seed_gives_the_same_bytes) {
    const Bytes before = particle_table(
        {{0x01, block_a}, {0x02, block_b}, {0x03, block_c}, {0x04, block_b2}, {0x05, block_a}});
    auto first = run(before, "");
    auto second = run(before, "");
    EXPECT_EQ(fixtures::bytes_of(first->skills), fixtures::bytes_of(second->skills));
    EXPECT_NE(fixtures::bytes_of(first->skills), before);
}

TEST(Tech_particles_randomizer, arbitrary_bytes_stay_inside_the_table) {
    uint32_t techniques = 0;
    for (std::size_t size : fixtures::arbitrary_sizes) {
        for (uint32_t s = 0; s < 4; ++s) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(s));
            techniques +=
                run(fixtures::arbitrary_wazadata(s * 7919 + size, size * 3), s % 2 ? "" : "0\n1\n")
                    ->skills.count;
        }
    }
    // Guards against inputs that frame no record, which would let the checks in the helper pass
    // without testing anything.
    EXPECT_GT(techniques, 100u);
}

}  // namespace
