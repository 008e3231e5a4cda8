#include "files/escaped_text.h"

#include <cstdint>

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_hex(std::string& out, uint8_t byte) {
    out += "\\x";
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0x0F];
}

bool is_c0_control(uint8_t byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool is_continuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at` (2 to 4 bytes; no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when the bytes there are none.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<uint8_t>(text[at + i]) : uint8_t{0};
    };
    const uint8_t lead = byte(0);
    std::size_t length = 0;
    uint8_t low = 0x80;  // the range of the second byte, which rules out the odd forms
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string escaped_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte < 0x80) {
            if (byte == '\n') {
                out += "\\n";
            } else if (byte == '\t') {
                out += "\\t";
            } else if (byte == '\0') {
                out += "\\0";
            } else if (is_c0_control(byte)) {
                append_hex(out, byte);
            } else {
                out += text[at];
            }
            ++at;
            continue;
        }
        const std::size_t length = sequence_length(text, at);
        // U+0080 to U+009F (0xC2 0x80 to 0xC2 0x9F): terminals take some of them as escapes.
        const bool c1_control =
            length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[at + 1]) <= 0x9F;
        if (length == 0) {
            append_hex(out, byte);  // not UTF-8
            ++at;
        } else if (c1_control) {
            append_hex(out, byte);
            append_hex(out, static_cast<uint8_t>(text[at + 1]));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}
