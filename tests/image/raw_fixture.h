// Small raw images made in memory for the image tests.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "image/raw_sector_builder.h"
#include "image/sector.h"

namespace raw_fixture {

using Bytes = std::vector<uint8_t>;

// A raw sector of logical sector lba: sync, address, mode 2, subheader with the submode,
// user bytes that depend on lba and their position, and codes to match.
inline void fill_sector(uint8_t* raw, uint32_t lba, uint8_t submode = 0x08) {
    uint8_t user[raw_sector::user_size];
    for (std::size_t i = 0; i < raw_sector::user_size; ++i) {
        user[i] = static_cast<uint8_t>(lba * 31 + i * 7 + (i >> 8));
    }
    build_raw_sector(raw, lba, user, submode);
}

inline Bytes make_image(std::size_t sectors, uint8_t submode = 0x08) {
    Bytes image(sectors * raw_sector::size);
    for (std::size_t n = 0; n < sectors; ++n) {
        fill_sector(image.data() + n * raw_sector::size, static_cast<uint32_t>(n), submode);
    }
    return image;
}

// The user bytes of sectors [first, first + count) as read_sectors gives them.
inline Bytes user_bytes(const Bytes& image, std::size_t first, std::size_t count) {
    Bytes out;
    for (std::size_t n = first; n < first + count; ++n) {
        const auto* begin = image.data() + n * raw_sector::size + raw_sector::user_offset;
        out.insert(out.end(), begin, begin + raw_sector::user_size);
    }
    return out;
}

// A string buffer that counts the bulk reads and writes made through it.
class Counting_buffer : public std::stringbuf {
  public:
    explicit Counting_buffer(const Bytes& bytes)
        : std::stringbuf(std::string(bytes.begin(), bytes.end()),
                         std::ios::in | std::ios::out | std::ios::binary) {}

    Bytes bytes() const {
        const std::string text = str();
        return Bytes(text.begin(), text.end());
    }

    int reads = 0;
    int writes = 0;

  protected:
    std::streamsize xsgetn(char* out, std::streamsize count) override {
        ++reads;
        return std::stringbuf::xsgetn(out, count);
    }
    std::streamsize xsputn(const char* in, std::streamsize count) override {
        ++writes;
        return std::stringbuf::xsputn(in, count);
    }
};

}  // namespace raw_fixture
