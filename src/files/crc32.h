// CRC-32 as zip, PNG and zlib's crc32 compute it, from Boost.CRC: header-only, so the core
// needs no compiled library on any system.
#pragma once

#include <boost/crc.hpp>

#include <cstdint>
#include <span>

// A running CRC-32: bytes added in pieces give the value of the same bytes added whole.
class Crc32 {
  public:
    void add(std::span<const uint8_t> bytes) { crc_.process_bytes(bytes.data(), bytes.size()); }
    uint32_t value() const { return crc_.checksum(); }

  private:
    boost::crc_32_type crc_;
};

inline uint32_t crc32_of(std::span<const uint8_t> bytes) {
    Crc32 crc;
    crc.add(bytes);
    return crc.value();
}
