// Record layouts laid over file bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "formats/records.h"

namespace {

// Copies file bytes into record structs and checks that the fields land where the format puts
// them, then tests the small rules that read those fields. Copying with memcpy avoids the
// alignment and aliasing trouble of a cast; the source must hold at least sizeof(Record) bytes.
template <typename Record>
Record from_bytes(const uint8_t* bytes) {
    Record record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

TEST(Records, encounter_fields_sit_at_their_offsets) {
    std::array<uint8_t, 100> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte holds its own offset, so a field's value tells where it was read from.
        bytes[i] = static_cast<uint8_t>(i);
    }
    const auto record = from_bytes<Enemy_set>(bytes.data());
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.model, 0x0302);  // little-endian
    EXPECT_EQ(record.model_type, 4);
    const Vexling_enemy_set& slot = record.vexlings[2];  // slot at 68
    EXPECT_EQ(slot.id, 68);
    // Bytes 74 and 75, low byte first: 75 * 256 + 74 = 19274.
    EXPECT_EQ(slot.rewards[0], 75 << 8 | 74);
    EXPECT_EQ(slot.rewards[1], 77 << 8 | 76);
    EXPECT_EQ(slot.techs[0], 68 + 15);
    EXPECT_EQ(slot.ai[3].condition, 68 + 27);
    EXPECT_EQ(slot.ai[3].tech_slot, 68 + 28);
    EXPECT_EQ(slot.ai[3].target, 68 + 29);
}

TEST(Records, fixed_encounters_are_kinds_0x37_and_0x1_a) {
    Enemy_set record{};
    for (unsigned kind = 0; kind < 256; ++kind) {
        record.kind = static_cast<uint8_t>(kind);
        EXPECT_EQ(is_fixed_encounter(record), kind == 0x37 || kind == 0x1A) << kind;
    }
}

TEST(Records, model_reference_names_a_creature_by_twice_its_id) {
    Model_set record{};
    const struct {
        uint16_t ref;
        // Halving drops the lowest bit and the id keeps 8 bits: 0x0151 gives 0xA8, and 0x0300
        // gives 0x180, cut to 0x80.
        uint8_t id;
    } cases[] = {{0x0151, 0xA8}, {0x0300, 0x80}, {0x0000, 0}, {0x0001, 0}, {0x01FE, 0xFF}};
    for (const auto& c : cases) {
        record.vexling_ref = c.ref;
        EXPECT_EQ(model_vexling_id(record), c.id) << c.ref;
    }
}

TEST(Records, launch_blocks_compare_all_six_words) {
    Tech_model a{{1, 2, 3, 4, 5, 6}};
    Tech_model b = a;
    EXPECT_EQ(a, b);
    // Only the high byte of the last word changes, from 6 to 0x106.
    b.words[5] ^= 0x100;
    EXPECT_NE(a, b);
}

}  // namespace
