// Rank bands of the randomizers that keep their draws within a rank.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/rank.h"

inline constexpr std::size_t rank_band_count = 4;

// Band of a creature level or technique rank byte: rookie 0 .. mega 3.
constexpr std::size_t rank_band(uint8_t rank_or_level) {
    return static_cast<std::size_t>(rank_of(rank_or_level)) - 1;
}
