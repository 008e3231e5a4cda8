// The sample disc as a list of logical sectors: ISO 9660 volume with XA records, the
// executable and the five data files.
#pragma once

#include <cstdint>
#include <vector>

#include "byte_writer.h"

namespace sample {

// Submode byte of the XA subheader: data sectors, and the end of a file or directory.
inline constexpr uint8_t submode_data = 0x08;
inline constexpr uint8_t submode_end_of_file = 0x89;

struct Logical_sector {
    Bytes user;  // 2048 bytes
    uint8_t submode = submode_data;
};

struct Sample_disc {
    std::vector<Logical_sector> sectors;
    // Length of the whole image in sectors; sectors past `sectors` hold zero user data.
    uint32_t total_sectors = 0;
    // The sectors past `sectors` left as a hole of zero bytes (no headers, no codes), so that an
    // image of several GiB costs the disk next to nothing.
    bool sparse_padding = false;
};

// Lays out the whole disc; the image is at least min_total_sectors long.
Sample_disc make_sample_disc(uint32_t min_total_sectors);

}  // namespace sample
