// The track list of a CD in a CHD, from its metadata: one text entry a track ("CHT2", or
// "CHTR" of older files), in the order of the tracks. Every track's frames are 2352 sector
// bytes and 96 subcode bytes, and each track is padded to a multiple of 4 frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/chd_bytes.h"
#include "image/chd_header.h"
#include "image/sector_geometry.h"

namespace chd_frame {
inline constexpr uint32_t sector_bytes = raw_sector::size;
inline constexpr uint32_t subcode_bytes = raw_sector::subchannel_size;
inline constexpr uint32_t bytes = sector_bytes + subcode_bytes;
inline constexpr uint32_t track_padding = 4;
// The CD time addresses 100 minutes of 75 frames a second: no disc holds more.
inline constexpr uint64_t max_disc_frames =
    100 * cd_time::seconds_per_minute * cd_time::frames_per_second;
inline constexpr std::size_t max_tracks = 99;
}  // namespace chd_frame

struct Chd_track {
    uint32_t number = 0;        // from 1
    std::string type;           // as the metadata names it: "MODE2_RAW", "AUDIO", "MODE1", ...
    std::string subtype;        // the subcode kind: "NONE", "RW", "RW_RAW"
    uint32_t data_bytes = 0;    // of each frame as chdman extractcd writes it into a .bin
    std::string_view cue_mode;  // how a cue sheet names the type: "MODE2/2352", "AUDIO", ...
    uint32_t frames = 0;        // in the CHD, the pregap's included where the CHD holds it
    uint32_t pregap = 0;        // frames before INDEX 01
    // The pregap's frames are among `frames` (a cue sheet's INDEX 00); else they are not in
    // the CHD and a cue sheet states them with PREGAP.
    bool pregap_in_chd = false;
    uint32_t postgap = 0;
    uint64_t first_frame = 0;  // of the CHD, after the tracks before and their padding

    bool audio() const { return type == "AUDIO"; }
    bool mode2_raw() const { return type == "MODE2_RAW"; }
};

// Reads the track list. Throws the damaged-track-list message when an entry cannot be read or
// parsed, the tracks are out of order or do not fit the CHD's hunks; gives no tracks for a
// CHD without CD track metadata (a hard disk's, say).
std::vector<Chd_track> read_chd_tracks(const Chd_bytes& source, const Chd_header& header,
                                       const std::string& path);

// The frames of all tracks with their padding: where the hunks' frames end.
uint64_t chd_padded_frames(const std::vector<Chd_track>& tracks);
