// A CD in a CHD of version 5, read by the core itself: its tracks, and their frames as chdman
// extractcd writes them into a .bin. Only the hunks a read touches are decoded, and only a
// few are kept, never the disc.
//
//   Chd_reader chd(file, "Game.chd");               // throws the CHD messages
//   for (const Chd_track& track : chd.tracks()) ... // kind, frames, pregap, ...
//   chd.read_track_bytes(0, 0, out);                // the first track's first bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/chd_bytes.h"
#include "image/chd_header.h"
#include "image/chd_map.h"
#include "image/chd_tracks.h"
#include "image/disc_file.h"

class Chd_reader {
  public:
    // Reads the header, the track list and the map from source, which must outlive the reader;
    // path names the CHD in the messages. Throws the old-version, parent, unknown-codec and
    // damaged messages, and the not-Korvane message for a CHD that holds no CD.
    Chd_reader(const Disc_file& source, std::string path);

    const std::vector<Chd_track>& tracks() const { return tracks_; }
    // The CHD as the messages name it.
    const std::string& path() const { return path_; }
    // The codecs the header names, as written there ("cdlz", "cdzl", "cdfl"); none for a CHD
    // stored without compression.
    std::vector<std::string> codecs() const;
    uint32_t hunk_bytes() const { return header_.hunk_bytes; }
    // Every byte asked of the source so far.
    uint64_t bytes_read() const { return bytes_.bytes_read(); }

    // The bytes of a track as chdman extractcd writes them into a .bin: data_bytes of each
    // frame, audio samples little-endian. Fills out from offset within those bytes; false when
    // they end before out does. Throws the damaged-hunk message for a hunk that cannot be read,
    // decoded or checked.
    bool read_track_bytes(std::size_t track, uint64_t offset, std::span<uint8_t> out) const;
    // The track's bytes in all: frames times data_bytes.
    uint64_t track_bytes(std::size_t track) const;

  private:
    // One frame of the CHD (2448 bytes: sector, subcode) as the hunks hold it, audio
    // big-endian. Throws as read_track_bytes.
    std::span<const uint8_t> frame(uint64_t chd_frame) const;

    struct Cached_hunk {
        uint64_t index = 0;
        uint64_t last_use = 0;
        std::vector<uint8_t> bytes;
    };

    const std::vector<uint8_t>& hunk(uint64_t index) const;
    void decode_hunk(uint64_t index, std::vector<uint8_t>& out) const;

    Chd_bytes bytes_;
    std::string path_;
    Chd_header header_;
    std::vector<Chd_track> tracks_;
    std::vector<Chd_hunk> map_;
    // A job reads runs of sectors: a few hunks cover the run it is in and the one it goes to.
    static constexpr std::size_t cached_hunks = 4;
    mutable std::vector<Cached_hunk> cache_;
    mutable uint64_t uses_ = 0;
};
