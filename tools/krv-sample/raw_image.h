// Writes the sample disc as raw 2352-byte Mode 2 Form 1 sectors with EDC/ECC.
#pragma once

#include <cstdint>
#include <ostream>

#include "sample_disc.h"

namespace sample {

// Builds raw sector lba: sync, BCD address, subheader, user data, EDC and ECC.
void make_raw_sector(uint8_t* raw, uint32_t lba, const uint8_t* user, uint8_t submode);

// Streams every sector of the disc, padding included. Returns false when a write fails.
bool write_raw_image(std::ostream& out, const Sample_disc& disc);

}  // namespace sample
