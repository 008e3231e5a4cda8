// Little helpers that store numbers and text at fixed offsets of a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sample {

using Bytes = std::vector<uint8_t>;

inline void put_le16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void put_le32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void put_be16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

inline void put_be32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
    }
}

// ISO 9660 "both-byte orders" fields: little-endian copy first, then big-endian.
inline void put_both16(uint8_t* at, uint16_t value) {
    put_le16(at, value);
    put_be16(at + 2, value);
}

inline void put_both32(uint8_t* at, uint32_t value) {
    put_le32(at, value);
    put_be32(at + 4, value);
}

inline void put_text(uint8_t* at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        at[i] = static_cast<uint8_t>(text[i]);
    }
}

// Text padded with spaces to a fixed field width (ISO 9660 a- and d-character fields).
inline void put_padded(uint8_t* at, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) {
        at[i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
    }
}

}  // namespace sample
