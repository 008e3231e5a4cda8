/*
 * Checks how Exp_x_multiplier scales the two rewards of creature slots in an encounter table.
 * Tables are built in memory, loaded into an Enemy_set_model, multiplied, then compared by value
 * and byte by byte. The rule under test is min(reward * factor, 65535) for slots with a nonzero
 * id, while slots with id 0 and records past the terminator keep their bytes.
 */
#include "randomizers/exp_multiplier.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/randomizer_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::encounter;
using fixtures::ordinary_kind;

struct Multiplier_case {
    uint32_t factor;
    uint16_t reward;
    uint16_t expected;
};

// Records with filled and empty slots; every reward of every slot is `reward`.
std::vector<Enemy_set> rewarded(uint16_t reward) {
    std::vector<Enemy_set> records{encounter(ordinary_kind, 1, 1, {5, 0, 6}),
                                   encounter(0x37, 2, 1, {0, 0, 0}),
                                   encounter(ordinary_kind, 3, 1, {7, 8, 9})};
    for (Enemy_set& record : records) {
        for (Vexling_enemy_set& slot : record.vexlings) {
            slot.rewards[0] = reward;
            slot.rewards[1] = reward;
        }
    }
    return records;
}

// True for the four bytes of a slot's two 16-bit rewards, in whichever record the position falls.
// The slots fill bytes 8 to 97 of a record and the rewards sit at bytes 6 to 9 of a slot; position
// 14, for example, is 6 into the first slot.
bool is_reward_byte(size_t position) {
    const size_t in_record = position % sizeof(Enemy_set);
    if (in_record < 8 || in_record >= 98) {
        return false;
    }
    const size_t in_slot = (in_record - 8) % sizeof(Vexling_enemy_set);
    return in_slot >= 6 && in_slot < 10;
}

TEST(Exp_x_multiplier, scales_filled_slots_and_caps_without_wrapping) {
    // The limit is 65535: 21845 * 3 hits it exactly, and 3 * 30000 = 90000 is cut to it. Factors
    // 65537 and 70000 do not fit in 16 bits, so narrowing the factor first would turn them into 1
    // and 4464.
    const std::vector<Multiplier_case> cases{
        {1, 300, 300},
        {0, 300, 0},
        {2, 100, 200},
        {3, 30000, 65535},
        {21845, 3, 65535},
        {21845, 2, 43690},
        {65535, 1, 65535},
        {65537, 1, 65535},
        {70000, 1, 65535},
        // In 32 bits these products would wrap to 0 and 65535 * 65537 mod 2^32 = 4294967295.
        {2147483648u, 2, 65535},
        {65537, 65535, 65535},
        {4294967295u, 65535, 65535},
        {4294967295u, 0, 0},
    };
    for (const Multiplier_case& c : cases) {
        Enemy_set_model table;
        const Bytes before = fixtures::table(rewarded(c.reward));
        fixtures::load(table, before);
        Exp_x_multiplier(&table, c.factor).randomize();

        for (uint32_t i = 0; i < table.count; ++i) {
            for (const Vexling_enemy_set& slot : table.get_data()[i].vexlings) {
                // An id of 0 marks an empty slot, whose rewards must stay as loaded, even with
                // factor 0.
                const uint16_t want = slot.id == 0 ? c.reward : c.expected;
                EXPECT_EQ(slot.rewards[0], want) << c.factor << " x " << c.reward;
                EXPECT_EQ(slot.rewards[1], want) << c.factor << " x " << c.reward;
            }
        }
        EXPECT_EQ(fixtures::changed_outside(before, fixtures::bytes_of(table), is_reward_byte),
                  std::vector<size_t>{});
    }
}

TEST(Exp_x_multiplier, rewards_scale_each_on_its_own) {
    auto record = encounter(ordinary_kind, 1, 1, {4, 0, 0});
    // Doubled, 1000 gives 2000 and stays below the limit, while 40000 would give 80000 and is
    // capped; the cap on one reward must not reach the other.
    record.vexlings[0].rewards[0] = 1000;
    record.vexlings[0].rewards[1] = 40000;
    Enemy_set_model table;
    fixtures::load(table, fixtures::table(std::vector<Enemy_set>{record}));
    Exp_x_multiplier(&table, 2).randomize();
    EXPECT_EQ(table.get_data()[0].vexlings[0].rewards[0], 2000);
    EXPECT_EQ(table.get_data()[0].vexlings[0].rewards[1], 65535);
}

TEST(Exp_x_multiplier, nothing_past_the_table_changes) {
    // The record after the terminator is never visited.
    Bytes before = fixtures::lay_out(rewarded(100));
    // The first byte of a record is its active flag, and 0 here ends the table after two records.
    // Record 2 keeps its filled slots, so a loop running on past the end would change its rewards.
    before[2 * sizeof(Enemy_set)] = 0;
    Enemy_set_model table;
    fixtures::load(table, before);
    ASSERT_EQ(table.count, 2u);
    Exp_x_multiplier(&table, 5).randomize();
    const Bytes after = fixtures::bytes_of(table);
    EXPECT_EQ(fixtures::changed_outside(
                  before, after, [](size_t position) { return position < 2 * sizeof(Enemy_set); }),
              std::vector<size_t>{});
    EXPECT_EQ(table.get_data()[0].vexlings[0].rewards[0], 500);

    // With the flag of record 0 cleared the count is 0, and not a byte may change.
    before[0] = 0;
    Enemy_set_model empty;
    fixtures::load(empty, before);
    Exp_x_multiplier(&empty, 5).randomize();
    EXPECT_EQ(fixtures::bytes_of(empty), before);
}

}  // namespace
