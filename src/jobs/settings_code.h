// The text form of a settings code ("KRV1-XXXXXX-XXXXXX-XXXXXX") and the payload it carries:
// a list of small whole numbers, the multiplier and the seed. Which option each number stands
// for is the business of the option layer; this layer only packs, checks and spells.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace settings_code {

// "KRV", one version symbol, a dash, then the symbols in groups of six joined by dashes.
inline constexpr char prefix[] = "KRV";
inline constexpr std::size_t group_size = 6;
inline constexpr std::size_t max_length = 40;
// Crockford's base-32 alphabet: no I, L, O or U, so no two symbols look alike. On reading, O is
// taken for 0 and I and L for 1, and letter case does not matter.
inline constexpr char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr unsigned symbol_bits = 5;
inline constexpr unsigned radix = 32;
// The whole code (version symbol, payload symbols, two check symbols) read as a base-32 number
// is a multiple of this prime; so any one changed symbol and any swap of two neighbours change
// the remainder.
inline constexpr unsigned check_modulus = 1021;
inline constexpr unsigned check_symbols = 2;

// The highest multiplier a code carries; the multiplier field holds 0 for off, else m + 1.
inline constexpr uint32_t max_multiplier = 2147483647;
inline constexpr unsigned multiplier_bits = 32;
inline constexpr unsigned seed_bits = 32;

}  // namespace settings_code

// The one message for every code that does not read back; text is the code as the user typed it.
std::string invalid_settings_code_message(const std::string& text);

class Settings_code_error : public std::runtime_error {
  public:
    explicit Settings_code_error(const std::string& text)
        : std::runtime_error(invalid_settings_code_message(text)) {}
};

// One option as a whole number below its count (a radio group of 5 values: count 5).
struct Code_field {
    uint32_t value = 0;
    uint32_t count = 1;
    bool operator==(const Code_field&) const = default;
};

struct Code_payload {
    std::vector<Code_field> fields;
    std::optional<uint32_t> multiplier;  // none: off; else 0 to max_multiplier
    uint32_t seed = 0;
    bool operator==(const Code_payload&) const = default;
};

// Fields in order, each in the fewest bits that hold count - 1, then the multiplier field, then
// the seed, most significant bit first, zero bits up to a whole byte. Throws std::invalid_argument
// for a value not below its count or a multiplier above max_multiplier.
std::vector<uint8_t> pack_code_payload(const Code_payload& payload);

// The inverse of pack_code_payload for the given counts; none unless the bytes are exactly what
// pack_code_payload writes for some payload (length, values below their counts, multiplier in
// range, zero padding).
std::optional<Code_payload> unpack_code_payload(std::span<const uint8_t> bytes,
                                                const std::vector<uint32_t>& counts);

// The canonical text of version (1 to 31) and bytes. Throws std::invalid_argument when the
// text would be longer than max_length.
std::string write_code_text(unsigned version, std::span<const uint8_t> bytes);

struct Code_text {
    unsigned version = 0;
    std::vector<uint8_t> bytes;
};

// Reads any form of a code: letter case free, dashes anywhere or nowhere, white space around it.
// None when the prefix, a symbol, the length or the check value is wrong.
std::optional<Code_text> read_code_text(std::string_view text);
