// The disc as bytes in memory: for the tests, the fuzz targets and a front end that holds the
// disc itself. Writes stay inside the bytes; it never grows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/disc_file.h"

class Disc_file_in_memory : public Disc_file {
  public:
    explicit Disc_file_in_memory(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override;
    bool write_at(uint64_t offset, std::span<const uint8_t> in) override;
    bool sync() override { return true; }
    // Nothing else can reach these bytes.
    bool try_lock(Lock_kind) override { return true; }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    bool holds(uint64_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    std::vector<uint8_t> bytes_;
};
