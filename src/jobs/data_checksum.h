// The checksum players compare before a race: one CRC-32 over the data files a job writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jobs/set_options.h"

struct Written_bytes {
    std::string name;  // "ENEMYSET.BIN"
    std::span<const uint8_t> bytes;
};

// CRC-32 (files/crc32.h) over every file's bytes whole, in ascending order of the names (whatever
// the order given), one running value.
uint32_t data_checksum(std::vector<Written_bytes> files);

// The checksum of every model of a job's map, each buffer as the test job writes it.
uint32_t models_checksum(const Models_map& models);

// 8 upper-case hex digits.
std::string checksum_text(uint32_t checksum);
