// The 124-byte header of a CHD of version 5 (MAME's Compressed Hunks of Data), as chdman has
// written it since 2012. Every number in it is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/chd_bytes.h"

namespace chd_layout {
inline constexpr std::size_t tag_offset = 0;
inline constexpr std::size_t tag_size = 8;
inline constexpr std::string_view magic = "MComprHD";
inline constexpr std::size_t length_offset = 8;        // of the header: 124
inline constexpr std::size_t version_offset = 12;      // 5
inline constexpr std::size_t compressors_offset = 16;  // four tags of 4 bytes; 0 for none
inline constexpr std::size_t compressor_count = 4;
inline constexpr std::size_t logical_bytes_offset = 32;  // 8 bytes: the hunks' bytes in all
inline constexpr std::size_t map_offset_offset = 40;     // 8 bytes
inline constexpr std::size_t meta_offset_offset = 48;    // 8 bytes: the first metadata entry
inline constexpr std::size_t hunk_bytes_offset = 56;     // 4 bytes
inline constexpr std::size_t unit_bytes_offset = 60;     // 4 bytes
inline constexpr std::size_t raw_sha1_offset = 64;       // of the hunks' bytes
inline constexpr std::size_t sha1_offset = 84;           // of those and the metadata
inline constexpr std::size_t parent_sha1_offset = 104;   // zero without a parent
inline constexpr std::size_t sha1_size = 20;
inline constexpr std::size_t v5_header_size = 124;
// The version and its place are the same in every version's header.
inline constexpr std::size_t common_prefix_size = 16;
inline constexpr uint32_t version = 5;
// chdman refuses to write hunks larger than this.
inline constexpr uint32_t max_hunk_bytes = 1024 * 1024;
}  // namespace chd_layout

struct Chd_header {
    std::array<uint32_t, chd_layout::compressor_count> compressors{};
    uint64_t logical_bytes = 0;
    uint64_t map_offset = 0;
    uint64_t meta_offset = 0;
    uint32_t hunk_bytes = 0;
    uint32_t unit_bytes = 0;
    bool has_parent = false;

    uint64_t hunk_count() const { return (logical_bytes + hunk_bytes - 1) / hunk_bytes; }
    // Compressor 0 "none" means every hunk is stored as it is and the map holds only offsets.
    bool compressed() const { return compressors[0] != 0; }
};

// Reads and checks the header. Throws (path names the CHD) the old-version message for
// versions 3 and 4, the parent message when the header names a parent, and the damaged-header
// message for anything else it cannot use.
Chd_header read_chd_header(const Chd_bytes& source, const std::string& path);

// A codec tag as it is written ("cdlz"), its bytes as they stand.
std::string chd_codec_name(uint32_t tag);

// The four-letter tags of codecs and metadata, as big-endian numbers.
constexpr uint32_t chd_tag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

// Big-endian numbers as a CHD stores them.
inline uint64_t chd_big_endian(const uint8_t* bytes, std::size_t size) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}
