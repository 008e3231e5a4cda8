// The bytes of a CHD as its reader sees them: read only, through the disc seam, so that a page
// can feed them from its worker's block cache and the command line from a file on disk. Every
// byte asked for is counted, for the figure of how little of a CHD a job reads.
#pragma once

#include <cstdint>
#include <span>

#include "image/disc_file.h"

class Chd_bytes {
  public:
    explicit Chd_bytes(const Disc_file& file) : file_(file) {}

    uint64_t size() const { return file_.size(); }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const {
        bytes_read_ += out.size();
        return file_.read_at(offset, out);
    }
    uint64_t bytes_read() const { return bytes_read_; }

  private:
    const Disc_file& file_;
    mutable uint64_t bytes_read_ = 0;
};
