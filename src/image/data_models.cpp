#include "image/data_models.h"

#include <cstddef>

namespace {

// The records area starts at this 16-bit value in the files that carry it in their header.
constexpr std::size_t start_field_size = sizeof(uint16_t);

std::size_t start_from_header(const uint8_t* buffer, uint32_t size) {
    if (size < start_field_size) {
        return size;
    }
    return static_cast<std::size_t>(buffer[0] | buffer[1] << 8);
}

// Counts the records from start up to the first one that fails the test or no longer lies
// whole inside the file; nothing after that record is looked at.
template <typename Record, typename Test>
uint32_t count_leading_records(const uint8_t* buffer, uint32_t size, std::size_t start,
                               Test is_record) {
    uint32_t count = 0;
    for (std::size_t at = start; at <= size && size - at >= sizeof(Record); at += sizeof(Record)) {
        if (!is_record(buffer + at)) {
            break;
        }
        ++count;
    }
    return count;
}

bool first_byte_set(const uint8_t* record) {
    return record[0] != 0;
}

bool first_word_set(const uint8_t* record) {
    return (record[0] | record[1]) != 0;
}

bool first_dword_set(const uint8_t* record) {
    return (record[0] | record[1] | record[2] | record[3]) != 0;
}

template <typename Record>
Record* records_at(uint8_t* buffer, uint32_t size, std::size_t start) {
    // No record pointer past the end of the file: an empty table still points into buffer.
    return reinterpret_cast<Record*>(buffer + (start <= size ? start : size));
}

}  // namespace

void Enemy_set_model::normalize_size() {
    data = records_at<Enemy_set>(buffer.get(), size, 0);
    count = count_leading_records<Enemy_set>(buffer.get(), size, 0, first_byte_set);
}

void Vexling_set_model::normalize_size() {
    data = records_at<Vexling_set>(buffer.get(), size, 0);
    count = count_leading_records<Vexling_set>(buffer.get(), size, 0, first_byte_set);
}

void Skill_set_model::normalize_size() {
    records.clear();
    const std::size_t start = start_from_header(buffer.get(), size);
    // Slots that do not hold a technique are skipped; the scan keeps the 68-byte stride.
    for (std::size_t at = start; at <= size && size - at >= sizeof(Skill_set);
         at += sizeof(Skill_set)) {
        auto* record = reinterpret_cast<Skill_set*>(buffer.get() + at);
        if (record->marker == skill_marker) {
            records.push_back(record);
        }
    }
    count = static_cast<uint32_t>(records.size());
}

void Modeldt0::normalize_size() {
    const std::size_t start = start_from_header(buffer.get(), size);
    data = records_at<Model_set>(buffer.get(), size, start);
    count = count_leading_records<Model_set>(buffer.get(), size, start, first_dword_set);
}

void Data4000::normalize_size() {
    data = records_at<Domain_set>(buffer.get(), size, records_offset);
    count = count_leading_records<Domain_set>(buffer.get(), size, records_offset, first_word_set);
}
