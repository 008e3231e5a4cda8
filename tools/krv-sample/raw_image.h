// Writes the sample disc as raw Mode 2 Form 1 sectors with EDC/ECC, each optionally followed by
// its 96 subchannel bytes.
#pragma once

#include <cstdint>
#include <ostream>

#include "image/sector_geometry.h"
#include "sample_disc.h"

namespace sample {

// The subchannel bytes the sample stores after sector lba: a pattern of the address, so that
// a test sees whether any of them moved.
void make_subchannel(uint8_t* sub, uint32_t lba);

// Streams every sector of the disc, padding included (or skipped over when sparse), with the
// geometry's stride (2352, or 2448 with subchannel bytes). Returns false when a write fails.
bool write_raw_image(std::ostream& out, const Sample_disc& disc,
                     const Sector_geometry& geometry = raw_2352_geometry);

}  // namespace sample
