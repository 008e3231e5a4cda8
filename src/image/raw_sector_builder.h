// Builds whole raw Mode 2 Form 1 sectors, as a mastering tool writes them: for the sample
// image and the tests' small images alike.
#pragma once

#include <cstdint>

namespace raw_sector {
// The first data track starts two seconds (150 frames) into the disc.
inline constexpr uint32_t lead_in_frames = 150;
inline constexpr uint8_t mode2 = 2;
}  // namespace raw_sector

// Writes the BCD address of logical sector lba and the mode byte into the header of raw.
void put_sector_address(uint8_t* raw, uint32_t lba);

// Fills raw (2352 bytes) as logical sector lba: sync, address, subheader with submode (stored
// twice), the 2048 user bytes, EDC and ECC.
void build_raw_sector(uint8_t* raw, uint32_t lba, const uint8_t* user, uint8_t submode);
