/*
 * Copies text byte by byte, replacing control characters with visible escapes. Other bytes, the
 * rest of UTF-8 included, pass through unchanged.
 */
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

// U+0080 to U+009F in UTF-8 (0xC2 0x80 to 0xC2 0x9F): terminals take some of them as escapes.
bool is_c1_control(std::string_view text, std::size_t at) {
    // The mask keeps the top three bits, so 0x80 to 0x9F match and 0xA0 does not. The length test
    // guards a 0xC2 that ends the text.
    return static_cast<uint8_t>(text[at]) == 0xC2 && at + 1 < text.size() &&
           (static_cast<uint8_t>(text[at + 1]) & 0xE0) == 0x80;
}

}  // namespace

std::string escaped_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<uint8_t>(text[at]);
        // Newline, tab and null come before the general control test, which would otherwise write
        // them as hex.
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\0') {
            out += "\\0";
        } else if (is_c0_control(byte)) {
            append_hex(out, byte);
        } else if (is_c1_control(text, at)) {
            append_hex(out, byte);
            // Advancing at here consumes the second byte, so the loop does not handle it again.
            append_hex(out, static_cast<uint8_t>(text[++at]));
        } else {
            out += text[at];
        }
    }
    return out;
}
