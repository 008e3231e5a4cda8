// Small in-memory data files for the randomizer tests: records with recognisable filler in
// every byte that no randomizer may touch, and models loaded straight from bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "image/data_models.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Loads bytes into a model as if read from a file, then frames its records.
inline void load(Entity_model& model, const Bytes& bytes) {
    model.size = static_cast<uint32_t>(bytes.size());
    model.buffer = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), model.buffer.get());
    model.normalize_size();
}

inline Bytes bytes_of(const Entity_model& model) {
    return Bytes(model.buffer.get(), model.buffer.get() + model.size);
}

// Positions where two byte strings of equal length differ.
inline std::vector<size_t> changed_positions(const Bytes& before, const Bytes& after) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i]) {
            positions.push_back(i);
        }
    }
    return positions;
}

// Positions where the bytes differ although allowed(position) says they may not.
inline std::vector<size_t> changed_outside(const Bytes& before, const Bytes& after,
                                           const std::function<bool(size_t)>& allowed) {
    std::vector<size_t> positions;
    for (size_t position : changed_positions(before, after)) {
        if (!allowed(position)) {
            positions.push_back(position);
        }
    }
    return positions;
}

// Fills a record with a byte pattern that depends on the seed and the offset.
template <class Record>
Record filled(uint8_t seed) {
    Record record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(Record); ++i) {
        bytes[i] = static_cast<uint8_t>(0x80 | ((seed * 7 + i * 13) & 0x7F));
    }
    return record;
}

// Lays records one after another, then zero bytes up to total_size (none when smaller).
template <class Record>
Bytes lay_out(const std::vector<Record>& records, size_t total_size = 0, const Bytes& head = {}) {
    Bytes bytes = head;
    for (const Record& record : records) {
        const auto* first = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), first, first + sizeof(Record));
    }
    if (bytes.size() < total_size) {
        bytes.resize(total_size, 0);
    }
    return bytes;
}

// Records followed by one zero record that ends the table.
template <class Record>
Bytes table(const std::vector<Record>& records) {
    return lay_out(records, (records.size() + 1) * sizeof(Record));
}

// An encounter; the rewards are 100 + 10 * slot and 200 + 10 * slot.
inline Enemy_set encounter(uint8_t kind, uint16_t model, uint8_t model_type,
                           std::array<uint8_t, 3> ids) {
    auto record = filled<Enemy_set>(ids[0] ^ static_cast<uint8_t>(model));
    record.active = 1;
    record.kind = kind;
    record.model = model;
    record.model_type = model_type;
    for (size_t s = 0; s < ids.size(); ++s) {
        record.vexlings[s].id = ids[s];
        record.vexlings[s].rewards[0] = static_cast<uint16_t>(100 + 10 * s);
        record.vexlings[s].rewards[1] = static_cast<uint16_t>(200 + 10 * s);
    }
    return record;
}

// An ordinary encounter kind: neither fixed kind.
inline constexpr uint8_t ordinary_kind = 0x01;

inline Vexling_set creature(uint8_t id, uint8_t level) {
    auto record = filled<Vexling_set>(id);
    record.id = id;
    record.level = level;
    return record;
}

inline Model_set model_record(uint16_t vexling_ref) {
    auto record = filled<Model_set>(static_cast<uint8_t>(vexling_ref));
    record.tag = 1;
    record.vexling_ref = vexling_ref;
    return record;
}

inline Domain_set domain(uint8_t music) {
    auto record = filled<Domain_set>(music);
    record.tag = 1;
    record.music = music;
    return record;
}

// A model table file: its 16-bit start value, then the records from there.
inline Bytes model_table_bytes(const std::vector<Model_set>& records) {
    constexpr uint16_t start = 4;
    Bytes head(start, 0x5A);
    head[0] = static_cast<uint8_t>(start);
    head[1] = 0;
    return lay_out(records, 0, head);
}

// A DATA4000.BIN file: filler up to the domain records, the records, and a zero record.
inline Bytes data4000_bytes(const std::vector<Domain_set>& records) {
    Bytes head(Data4000::records_offset);
    for (size_t i = 0; i < head.size(); ++i) {
        head[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return lay_out(records, head.size() + (records.size() + 1) * sizeof(Domain_set), head);
}

}  // namespace fixtures
