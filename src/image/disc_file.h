// The one seam between the jobs and a disc: the raw file of the data track, however it was
// reached (a file on disk, a track inside a CHD, a player's file in a browser). The jobs read
// the disc only through it and never see its path or handle; what a job changes goes to a
// Patch_sink, so a disc is never written through this seam.
#pragma once

#include <cstdint>
#include <span>

class Disc_file {
  public:
    virtual ~Disc_file() = default;

    // The file's length in bytes.
    virtual uint64_t size() const = 0;
    // A whole transfer at an offset; false when not every byte could be read.
    virtual bool read_at(uint64_t offset, std::span<uint8_t> out) const = 0;
};
