// A disc held as bytes in memory, for the tests that only read one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/disc_file.h"

class Memory_disc : public Disc_file {
  public:
    explicit Memory_disc(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};
