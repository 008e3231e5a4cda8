// Classification of a technique's category byte.
#pragma once

#include <cstdint>

bool is_attack(uint8_t category);
bool is_assist(uint8_t category);
uint16_t get_type(uint16_t category);
uint16_t get_target_from_type(uint16_t category);
