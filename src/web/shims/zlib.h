// zlib's crc32 for the web build, which has no zlib: the same value from Boost.CRC. Only the
// core's CRC-32 sums use it.
#pragma once

#include <boost/crc.hpp>
#include <cstddef>
#include <cstdint>

using uLong = unsigned long;
using uInt = unsigned int;
using Bytef = unsigned char;
#define Z_NULL nullptr

// Continues the CRC-32 crc over len bytes; crc32(0, Z_NULL, 0) is the start value 0.
inline uLong crc32(uLong crc, const Bytef* buf, uInt len) {
    if (buf == nullptr) {
        return 0;
    }
    // zlib's value is the remainder with every bit flipped and in reflected order; Boost takes
    // the remainder to continue from in unreflected order.
    const uint32_t remainder = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
    uint32_t unreflected = 0;
    for (int bit = 0; bit < 32; ++bit) {
        unreflected |= ((remainder >> bit) & 1u) << (31 - bit);
    }
    boost::crc_32_type sum(unreflected);
    sum.process_bytes(buf, len);
    return sum.checksum();
}
