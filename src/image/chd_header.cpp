/*
 * Turns the first 124 bytes of a CHD into a checked Chd_header or throws. Reading goes in two
 * steps: the 16-byte prefix settles tag and version, so an older file gets its own message, and
 * only then is the whole header read and its fields taken out.
 */
#include "image/chd_header.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "image/image_errors.h"

namespace {

std::runtime_error damaged_header(const std::string& path) {
    return std::runtime_error(chd_damaged_part_message(path, "header"));
}

}  // namespace

std::string chd_codec_name(uint32_t tag) {
    std::string name;
    // Highest byte first, so 0x63646C7A gives "cdlz".
    for (int shift = 24; shift >= 0; shift -= 8) {
        name += static_cast<char>((tag >> shift) & 0xFF);
    }
    return name;
}

Chd_header read_chd_header(const Chd_bytes& source, const std::string& path) {
    using namespace chd_layout;
    uint8_t raw[v5_header_size] = {};
    if (!source.read_at(0, std::span(raw, common_prefix_size)) ||
        std::string_view(reinterpret_cast<const char*>(raw), tag_size) != magic) {
        throw damaged_header(path);
    }
    const auto version_found = static_cast<uint32_t>(chd_big_endian(raw + version_offset, 4));
    if (version_found == 3 || version_found == 4) {
        throw std::runtime_error(chd_old_version_message(path, version_found));
    }
    // This read starts at 0 again and refills the prefix, so the offsets below count from the
    // header's start.
    if (version_found != version || chd_big_endian(raw + length_offset, 4) != v5_header_size ||
        !source.read_at(0, std::span(raw, v5_header_size))) {
        throw damaged_header(path);
    }

    Chd_header header;
    for (std::size_t i = 0; i < compressor_count; ++i) {
        header.compressors[i] =
            static_cast<uint32_t>(chd_big_endian(raw + compressors_offset + 4 * i, 4));
    }
    header.logical_bytes = chd_big_endian(raw + logical_bytes_offset, 8);
    header.map_offset = chd_big_endian(raw + map_offset_offset, 8);
    header.meta_offset = chd_big_endian(raw + meta_offset_offset, 8);
    header.hunk_bytes = static_cast<uint32_t>(chd_big_endian(raw + hunk_bytes_offset, 4));
    header.unit_bytes = static_cast<uint32_t>(chd_big_endian(raw + unit_bytes_offset, 4));
    const uint8_t* parent = raw + parent_sha1_offset;
    header.has_parent = std::any_of(parent, parent + sha1_size, [](uint8_t b) { return b != 0; });

    // hunk_count() divides by hunk_bytes and the map code by unit_bytes, so neither may be 0. A
    // map offset below 124 would point into the header itself.
    if (header.hunk_bytes == 0 || header.hunk_bytes > max_hunk_bytes || header.unit_bytes == 0 ||
        header.logical_bytes == 0 || header.map_offset < v5_header_size) {
        throw damaged_header(path);
    }
    // Tested after the fields, so a header that is damaged as well reports the damage.
    if (header.has_parent) {
        throw std::runtime_error(chd_needs_parent_message(path));
    }
    return header;
}
