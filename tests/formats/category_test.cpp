// Classification of the technique category byte.
#include <gtest/gtest.h>

#include "formats/technique_category.h"

namespace {

// Pins how a technique category byte is classified, first with nine hand-written examples, then
// with a rule computed from the two nibbles for all 256 values. The table catches a mistake in the
// rule itself, and the sweep reaches the bytes the table leaves out.
TEST(Technique_category, examples) {
    const struct {
        uint8_t category;
        bool attack;
        bool assist;
        uint16_t type;
        uint16_t target;
    } cases[] = {
        {0x00, true, false, 1, 8},  {0x1C, false, true, 1, 1},  {0x2D, false, true, 0, 0},
        {0x33, false, false, 0, 0}, {0x52, true, false, 1, 8},  {0x9D, false, true, 1, 8},
        {0xF1, true, false, 0, 0},  {0x1E, false, false, 1, 1}, {0x0B, false, false, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.category});
        EXPECT_EQ(is_attack(c.category), c.attack);
        EXPECT_EQ(is_assist(c.category), c.assist);
        EXPECT_EQ(get_type(c.category), c.type);
        EXPECT_EQ(get_target_from_type(c.category), c.target);
    }
}

// Class from the low nibble only, type and target from the high nibble only.
TEST(Technique_category, every_byte_by_its_nibbles) {
    for (unsigned value = 0; value < 256; ++value) {
        const auto category = static_cast<uint8_t>(value);
        const unsigned technique_class = value & 0x0F;
        const unsigned high = value & 0xF0;
        // Classes 0 to 2 are attacks, 12 and 13 assists, and the rest neither. 0x2D has class 13,
        // so it is an assist, while its high part 0x20 is untyped and gives type 0 and target 0.
        EXPECT_EQ(is_attack(category), technique_class <= 2) << value;
        EXPECT_EQ(is_assist(category), technique_class == 12 || technique_class == 13) << value;
        const bool typed = high == 0x00 || high == 0x10 || high == 0x50 || high == 0x90;
        EXPECT_EQ(get_type(category), typed ? 1 : 0) << value;
        // 0x10 is typed too, so it has to be asked first: its target is 1, not the 8 of the other
        // typed values.
        EXPECT_EQ(get_target_from_type(category), high == 0x10 ? 1 : typed ? 8 : 0) << value;
    }
    // Bits above the byte do not matter to the 16-bit functions.
    EXPECT_EQ(get_type(0x0110), 1);
    EXPECT_EQ(get_target_from_type(0x0F10), 1);
}

}  // namespace
