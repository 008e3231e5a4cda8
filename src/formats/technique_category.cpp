/*
 * Splits a category byte in two: is_attack and is_assist test the low nibble, while get_type and
 * get_target_from_type switch on the high one. No state is shared, so each can be called alone.
 */
#include "formats/technique_category.h"

namespace {

constexpr uint8_t class_mask = 0x0F;
constexpr uint16_t target_type_mask = 0xF0;
constexpr uint8_t last_attack_class = 2;
constexpr uint8_t assist_class_a = 12;
constexpr uint8_t assist_class_b = 13;

// The target types (high nibbles) that a technique randomizer can aim, and where they aim.
constexpr uint16_t type_nibble_0 = 0x00;
constexpr uint16_t type_nibble_1 = 0x10;
constexpr uint16_t type_nibble_5 = 0x50;
constexpr uint16_t type_nibble_9 = 0x90;
constexpr uint16_t target_of_nibble_1 = 1;
constexpr uint16_t target_of_nibbles_0_5_9 = 8;

}  // namespace

// Classes 0 to 2 pass, whatever the high nibble: 0x12 gives 2 and passes, 0x13 gives 3 and fails.
bool is_attack(uint8_t category) {
    return (category & class_mask) <= last_attack_class;
}

bool is_assist(uint8_t category) {
    const uint8_t technique_class = category & class_mask;
    return technique_class == assist_class_a || technique_class == assist_class_b;
}

uint16_t get_type(uint16_t category) {
    switch (category & target_type_mask) {
        case type_nibble_0:
        case type_nibble_1:
        case type_nibble_5:
        case type_nibble_9:
            return 1;
        default:
            return 0;
    }
}

// Gives 0 for exactly the nibbles that get_type rejects; 0x52 masks to 0x50 and gives 8.
uint16_t get_target_from_type(uint16_t category) {
    switch (category & target_type_mask) {
        case type_nibble_1:
            return target_of_nibble_1;
        case type_nibble_0:
        case type_nibble_5:
        case type_nibble_9:
            return target_of_nibbles_0_5_9;
        default:
            return 0;
    }
}
