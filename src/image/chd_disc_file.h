// The data track of a CHD (its first MODE2_RAW track) as a disc for the jobs: its sectors in
// 2352-byte terms, read only, decoded hunk by hunk as the job reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/chd_reader.h"
#include "image/disc_file.h"

class Chd_disc_file final : public Disc_file {
  public:
    // Reads the CHD behind source (path names it in the messages). Throws the reader's
    // messages, and the not-Korvane message for a CHD without a MODE2_RAW track.
    Chd_disc_file(std::unique_ptr<Disc_file> source, std::string path);

    uint64_t size() const override { return reader_.track_bytes(data_track_); }
    // False for bytes past the track's end; throws the damaged-hunk message for a hunk that
    // cannot be read, decoded or checked.
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override {
        return reader_.read_track_bytes(data_track_, offset, out);
    }

    // The whole CHD: every track, the codecs, the hunk size, the bytes read so far.
    const Chd_reader& reader() const { return reader_; }
    std::size_t data_track() const { return data_track_; }

  private:
    std::unique_ptr<Disc_file> source_;
    Chd_reader reader_;
    std::size_t data_track_ = 0;
};
