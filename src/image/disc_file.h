// The one seam between the jobs and a disc: the raw file of the data track, however it was
// reached (a file on disk, a track extracted from a CHD, a player's file in a browser). The
// jobs read and write the disc only through it and never see its path or handle.
#pragma once

#include <cstdint>
#include <span>

#include "files/durable.h"  // Lock_kind

class Disc_file {
  public:
    virtual ~Disc_file() = default;

    // The file's length in bytes.
    virtual uint64_t size() const = 0;
    // Whole transfers at an offset; false when not every byte could be moved.
    virtual bool read_at(uint64_t offset, std::span<uint8_t> out) const = 0;
    virtual bool write_at(uint64_t offset, std::span<const uint8_t> in) = 0;
    // Makes every write so far durable; false when the system reports a failure.
    virtual bool sync() = 0;
    // A lock on the whole file, without waiting; false when another job holds a lock that
    // excludes this one. Held until the Disc_file ends.
    virtual bool try_lock(Lock_kind kind) = 0;
};
