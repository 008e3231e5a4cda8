// The rank rule shared by creature levels and technique ranks.
#pragma once

#include <cstdint>

#include "formats/records.h"

enum Rank : uint8_t {
    rank_none = 0,
    rank_rookie = 1,
    rank_champion = 2,
    rank_ultimate = 3,
    rank_mega = 4
};

// Rank of a creature level or technique rank byte: 0-15 rookie, 16-31 champion,
// 32-47 ultimate, 48 and above mega.
constexpr Rank rank_of(uint8_t level) {
    if (level <= 15)
        return rank_rookie;
    if (level <= 31)
        return rank_champion;
    if (level <= 47)
        return rank_ultimate;
    return rank_mega;
}

// Level of the first of count records whose id matches, 0 when none does.
uint8_t get_level(const Vexling_set* records, uint32_t count, uint8_t id);
