// Small helpers for the resource pack tests: zip archives made on the spot and hand-made
// pictures. Temporary folders and file bytes come from support/test_image.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "resources/pack_builder.h"
#include "support/test_image.h"

namespace resource_fixtures {

using krv_test::Bytes;

inline Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// What every caller of zip_file::open does: take the stream's unread content as its own.
inline std::string drain(std::istream& stream) {
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// End-of-central-directory record: signature, then fields at fixed offsets.
inline constexpr std::size_t end_record_size = 22;
inline constexpr std::size_t end_record_comment_length = 20;

// The zip made by make_zip with an archive comment appended and announced in the end record.
inline Bytes with_comment(Bytes zip, const std::string& comment) {
    const std::size_t record = zip.size() - end_record_size;
    zip[record + end_record_comment_length] = static_cast<uint8_t>(comment.size() & 0xFF);
    zip[record + end_record_comment_length + 1] = static_cast<uint8_t>(comment.size() >> 8);
    zip.insert(zip.end(), comment.begin(), comment.end());
    return zip;
}

// A PNG of the given colour type (2: RGB, 8 bits; 6: RGBA, 8 bits) whose pixel data are kept in
// stored (uncompressed) deflate blocks, so the fixture needs no compressor.
class Png_writer {
  public:
    static Bytes make(uint32_t width, uint32_t height, uint8_t colour_type, const Bytes& pixels) {
        const std::size_t channels = colour_type == 6 ? 4 : 3;
        Bytes raw;  // each row starts with filter type 0
        for (uint32_t row = 0; row < height; ++row) {
            raw.push_back(0);
            const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(row * width * channels);
            raw.insert(raw.end(), first, first + static_cast<std::ptrdiff_t>(width * channels));
        }
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes header;
        put_be32(header, width);
        put_be32(header, height);
        header.insert(header.end(), {8, colour_type, 0, 0, 0});
        chunk(png, "IHDR", header);
        chunk(png, "IDAT", zlib_stored(raw));
        chunk(png, "IEND", {});
        return png;
    }

  private:
    static void put_be32(Bytes& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(value >> shift));
        }
    }

    static uint32_t crc32(const Bytes& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
        }
        return crc ^ 0xFFFFFFFFu;
    }

    static Bytes zlib_stored(const Bytes& data) {
        constexpr std::size_t max_block = 65535;
        Bytes out = {0x78, 0x01};
        std::size_t at = 0;
        do {
            const std::size_t length = std::min(max_block, data.size() - at);
            const bool last = at + length == data.size();
            out.push_back(last ? 1 : 0);
            out.push_back(static_cast<uint8_t>(length & 0xFF));
            out.push_back(static_cast<uint8_t>(length >> 8));
            out.push_back(static_cast<uint8_t>(~length & 0xFF));
            out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        } while (at < data.size());
        uint32_t a = 1;
        uint32_t b = 0;
        for (uint8_t byte : data) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        put_be32(out, b << 16 | a);
        return out;
    }

    static void chunk(Bytes& png, const char* type, const Bytes& data) {
        put_be32(png, static_cast<uint32_t>(data.size()));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        put_be32(png, crc32(typed));
    }
};

}  // namespace resource_fixtures
