// CHDs of version 5 written by the tests themselves, for what this machine's chdman cannot
// write: the cdzs codec (Zstandard for sector and subcode bytes). The layout is chdman's:
// header, track metadata, hunks, compressed map. Sectors whose sync and ECC are sound go in
// without them, with their bits set in the hunk's ECC map, as chdman does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace krv_test {

struct Chd_track_source {
    std::string metadata;  // the CHT2 text, as "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE ..."
    Bytes bin;             // the track's frames as a .bin holds them (audio little-endian)
};

// The bytes of a CD CHD with every hunk stored with cdzs; tracks of 2352-byte frames only.
Bytes write_cdzs_chd(const std::vector<Chd_track_source>& tracks, uint32_t frames_per_hunk);

}  // namespace krv_test
