// The rank rule and the two lookups over the creature table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "formats/rank.h"
#include "image/data_models.h"
#include "randomizers/vexling.h"

namespace {

// Checks the level bands of the rank rule at both sides of each border, then the lookups that find
// a creature by id and give its level or rank number. Both lookups answer with the first matching
// record and with 0 when there is none. get_rank() works on a model, so its test fills the buffer
// and calls normalize_size() first.
TEST(Rank_rule, bands_change_at_16_32_and_48) {
    const struct {
        uint8_t level;
        Rank rank;
    } cases[] = {{0, rank_rookie},    {15, rank_rookie},   {16, rank_champion},
                 {31, rank_champion}, {32, rank_ultimate}, {47, rank_ultimate},
                 {48, rank_mega},     {0x30, rank_mega},   {255, rank_mega}};
    for (const auto& c : cases) {
        EXPECT_EQ(rank_of(c.level), c.rank) << int{c.level};
    }
}

Vexling_set creature(uint8_t id, uint8_t level) {
    Vexling_set record;
    // Bytes the tests do not set are nonzero, so a lookup that reads a wrong field does not get a
    // plausible 0.
    std::memset(&record, 0xA5, sizeof record);
    record.id = id;
    record.level = level;
    return record;
}

TEST(Get_level, answers_with_the_first_record_of_the_id) {
    const std::vector<Vexling_set> records{creature(5, 10), creature(9, 33), creature(5, 60),
                                           creature(7, 20)};
    EXPECT_EQ(get_level(records.data(), 4, 5), 10);
    EXPECT_EQ(get_level(records.data(), 4, 9), 33);
    EXPECT_EQ(get_level(records.data(), 4, 8), 0);
    // Only the first `count` records are asked.
    EXPECT_EQ(get_level(records.data(), 3, 7), 0);
    EXPECT_EQ(get_level(records.data(), 0, 5), 0);
}

TEST(Get_rank, gives_the_rank_number_of_the_first_record_or_0) {
    std::vector<Vexling_set> records{creature(5, 15), creature(6, 16), creature(7, 47),
                                     creature(8, 48), creature(5, 60)};
    // The zero id ends the table, so six records in the buffer give a count of 5.
    records.push_back(creature(0, 0));
    Vexling_set_model model;
    model.size = static_cast<uint32_t>(records.size() * sizeof(Vexling_set));
    model.buffer = std::make_unique<uint8_t[]>(model.size);
    std::memcpy(model.buffer.get(), records.data(), model.size);
    model.normalize_size();
    ASSERT_EQ(model.count, 5u);
    // Level 15 of the first id 5 gives 1; the later one at level 60 would give 4.
    EXPECT_EQ(Vexling::get_rank(&model, 5), 1);
    EXPECT_EQ(Vexling::get_rank(&model, 6), 2);
    EXPECT_EQ(Vexling::get_rank(&model, 7), 3);
    EXPECT_EQ(Vexling::get_rank(&model, 8), 4);
    EXPECT_EQ(Vexling::get_rank(&model, 9), 0);
}

}  // namespace
