// Small technique tables and encounter slot views for the technique randomizer tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "support/randomizer_fixtures.h"

namespace fixtures {

// The seed the randomizer tests of techniques and vexlings draw with.
inline constexpr uint32_t seed = 20261215;

// A technique record: filler in every byte nobody interprets, no effect bytes set (so that
// no assist rule matches unless a test sets one) and a launch block made from the id.
inline Skill_set technique(uint8_t id, uint8_t category, uint8_t rank) {
    auto record = filled<Skill_set>(static_cast<uint8_t>(id + 0x40));
    record.id = id;
    record.category = category;
    record.rank = rank;
    record.marker = skill_marker;
    std::fill(std::begin(record.effect), std::end(record.effect), uint8_t{0});
    for (uint32_t k = 0; k < 6; ++k) {
        record.launch.words[k] = 0x01010101u * id + k;
    }
    return record;
}

// A 68-byte slot that holds no technique (byte 14 is not the marker).
inline Skill_set skipped_slot(uint8_t seed) {
    auto record = filled<Skill_set>(seed);
    record.marker = 0x11;
    return record;
}

// A technique table file: the 16-bit start of the record area, filler up to it, the slots,
// and a trailing piece shorter than a slot.
inline Bytes wazadata_bytes(const std::vector<Skill_set>& slots, uint16_t start = 6) {
    Bytes head(start, 0xA5);
    head[0] = static_cast<uint8_t>(start);
    head[1] = static_cast<uint8_t>(start >> 8);
    Bytes bytes = lay_out(slots, 0, head);
    for (uint8_t i = 0; i < 40; ++i) {
        bytes.push_back(static_cast<uint8_t>(0xC0 + i));
    }
    return bytes;
}

// The 30 bytes of creature slot j of encounter record i.
inline Bytes slot_bytes(Enemy_set_model& model, uint32_t i, uint32_t j) {
    const auto* first = reinterpret_cast<const uint8_t*>(&model.get_data()[i].vexlings[j]);
    return Bytes(first, first + sizeof(Vexling_enemy_set));
}

// techs[0..2] then the four behaviour entries (condition, tech_slot, target), 15 bytes.
inline Bytes tech_fields(const Vexling_enemy_set& slot) {
    const auto* first =
        reinterpret_cast<const uint8_t*>(&slot) + offsetof(Vexling_enemy_set, techs);
    return Bytes(first, first + 15);
}

// Deterministic arbitrary bytes, for checking that no input leads outside the buffers.
inline Bytes arbitrary_bytes(uint32_t seed, std::size_t size) {
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    Bytes bytes(size);
    for (uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Arbitrary technique table bytes: the start of the record area is small (or, for every
// third seed, arbitrary) and most slots from there carry the technique marker.
inline Bytes arbitrary_wazadata(uint32_t seed, std::size_t size) {
    Bytes bytes = arbitrary_bytes(seed, size);
    if (size < 2 || seed % 3 == 0) {
        return bytes;
    }
    const std::size_t start = 2 + bytes[0] % 70;
    bytes[0] = static_cast<uint8_t>(start);
    bytes[1] = 0;
    for (std::size_t at = start; at + sizeof(Skill_set) <= size; at += sizeof(Skill_set)) {
        if (bytes[at] % 4 != 0) {
            bytes[at + offsetof(Skill_set, marker)] = skill_marker;
        }
    }
    return bytes;
}

// Sizes around the record sizes, for arbitrary inputs.
inline const std::vector<std::size_t> arbitrary_sizes = {0,  1,   2,   17,  18,  19,  67,   68,  69,
                                                         99, 100, 101, 137, 250, 499, 1000, 2500};

}  // namespace fixtures
