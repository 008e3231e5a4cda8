/*
 * Converts a settings payload to code text and back in two independent layers. Writing goes from
 * pack_code_payload, which lays the numbers out as bits in bytes, to write_code_text, which spells
 * the bytes as base-32 symbols with a check value; reading runs read_code_text and then
 * unpack_code_payload. The bytes don't record the field counts, so unpacking needs the same counts
 * in the same order as packing. Writers throw on values they can't represent, while readers return
 * none on malformed input.
 */
#include "jobs/settings_code.h"

#include <bit>
#include <cctype>

#include "files/escaped_text.h"

using namespace settings_code;

std::string invalid_settings_code_message(const std::string& text) {
    return "Not a valid settings code: " + escaped_text(text);
}

namespace {

// Count 5 gives bit_width(4) = 3 bits. Count 1 has a single possible value and takes no bits;
// count 0 also gives 0 here, so both callers reject it themselves.
unsigned field_bits(uint32_t count) {
    return count <= 1 ? 0 : static_cast<unsigned>(std::bit_width(count - 1));
}

// Bits most significant first, into whole bytes.
class Bit_writer {
  public:
    void put(uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            // A new byte is opened only when a bit is about to go into it, so put with 0 bits adds
            // nothing. On an empty writer, put(5, 3) leaves the single byte 0xA0.
            if (used_ % 8 == 0) {
                bytes_.push_back(0);
            }
            if ((value >> i) & 1u) {
                bytes_.back() |= static_cast<uint8_t>(0x80u >> (used_ % 8));
            }
            ++used_;
        }
    }
    // Ends the writer's use: the bytes are moved out but used_ keeps its count.
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    std::size_t used_ = 0;
};

// Reads in the order Bit_writer writes. It holds only a view, so the bytes must outlive it.
class Bit_reader {
  public:
    explicit Bit_reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // None past the end.
    std::optional<uint32_t> get(unsigned bits) {
        uint32_t value = 0;
        for (unsigned i = 0; i < bits; ++i) {
            if (used_ >= bytes_.size() * 8) {
                return std::nullopt;
            }
            value = (value << 1) | ((bytes_[used_ / 8] >> (7 - used_ % 8)) & 1u);
            ++used_;
        }
        return value;
    }
    std::size_t left() const { return bytes_.size() * 8 - used_; }

  private:
    std::span<const uint8_t> bytes_;
    std::size_t used_ = 0;
};

// The look-alike letters are handled before the search because the alphabet lacks them. U has no
// such mapping and gives none, like any other foreign character.
std::optional<uint32_t> symbol_value(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'O':
            return 0;
        case 'I':
        case 'L':
            return 1;
        default:
            break;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (uint32_t v = 0; v < radix; ++v) {
        if (alphabet[v] == upper) {
            return v;
        }
    }
    return std::nullopt;
}

// The remainder of the symbols read as one base-32 number.
unsigned remainder_of(const std::vector<uint32_t>& symbols) {
    unsigned r = 0;
    for (const uint32_t v : symbols) {
        // Reducing at each step keeps r below 1021, so the intermediate value is at most 1020 * 32
        // + 31 = 32671, however long the code is.
        r = (r * radix + v) % check_modulus;
    }
    return r;
}

// Rounds up: 9 bytes are 72 bits and need 15 symbols, the last with 3 padding bits.
std::size_t symbols_for_bytes(std::size_t bytes) {
    return (bytes * 8 + symbol_bits - 1) / symbol_bits;
}

}  // namespace

std::vector<uint8_t> pack_code_payload(const Code_payload& payload) {
    Bit_writer writer;
    for (const auto& field : payload.fields) {
        if (field.count == 0 || field.value >= field.count) {
            throw std::invalid_argument("settings code field out of range");
        }
        writer.put(field.value, field_bits(field.count));
    }
    if (payload.multiplier && *payload.multiplier > max_multiplier) {
        throw std::invalid_argument("settings code multiplier out of range");
    }
    // The shift by one keeps "off" distinct from a multiplier of 0; the largest stored value,
    // 2147483648, still fits the 32 bits.
    writer.put(payload.multiplier ? *payload.multiplier + 1 : 0, multiplier_bits);
    writer.put(payload.seed, seed_bits);
    return writer.take();
}

std::optional<Code_payload> unpack_code_payload(std::span<const uint8_t> bytes,
                                                const std::vector<uint32_t>& counts) {
    std::size_t bits = multiplier_bits + seed_bits;
    for (const uint32_t count : counts) {
        bits += field_bits(count);
    }
    // With the exact size settled first, fewer than 8 bits can remain after the seed. One field of
    // count 5 gives 3 + 32 + 32 = 67 bits, so 9 bytes.
    if (bytes.size() != (bits + 7) / 8) {
        return std::nullopt;
    }
    Bit_reader reader(bytes);
    Code_payload payload;
    for (const uint32_t count : counts) {
        const auto value = reader.get(field_bits(count));
        // The field width can hold more than the count allows: 3 bits for count 5 could also read
        // 5, 6 or 7.
        if (!value || count == 0 || *value >= count) {
            return std::nullopt;
        }
        payload.fields.push_back({*value, count});
    }
    const auto multiplier = reader.get(multiplier_bits);
    const auto seed = reader.get(seed_bits);
    if (!multiplier || !seed || *multiplier > uint64_t{max_multiplier} + 1) {
        return std::nullopt;
    }
    if (*multiplier != 0) {
        payload.multiplier = *multiplier - 1;
    }
    payload.seed = *seed;
    // When the fields end on a byte boundary this reads 0 bits and yields 0, which passes.
    const auto padding = reader.get(static_cast<unsigned>(reader.left()));
    if (!padding || *padding != 0) {
        return std::nullopt;
    }
    return payload;
}

std::string write_code_text(unsigned version, std::span<const uint8_t> bytes) {
    // The version must fit one symbol, and 0 is refused here as it is in read_code_text.
    if (version == 0 || version >= radix) {
        throw std::invalid_argument("settings code version out of range");
    }
    // The payload symbols: the bytes' bits five at a time, the last one padded with zero bits.
    std::vector<uint32_t> symbols;
    const std::size_t count = symbols_for_bytes(bytes.size());
    for (std::size_t s = 0; s < count; ++s) {
        uint32_t v = 0;
        for (unsigned b = 0; b < symbol_bits; ++b) {
            const std::size_t bit = s * symbol_bits + b;
            const uint32_t set =
                bit < bytes.size() * 8 ? (bytes[bit / 8] >> (7 - bit % 8)) & 1u : 0u;
            v = (v << 1) | set;
        }
        symbols.push_back(v);
    }
    std::vector<uint32_t> checked{version};
    checked.insert(checked.end(), symbols.begin(), symbols.end());
    // The check value c makes (version, symbols, c) a multiple of the modulus.
    const unsigned shifted = remainder_of(checked) * radix * radix % check_modulus;
    // The outer modulo turns 1021 into 0 when shifted is 0. For version 1 and no bytes, shifted is
    // 1024 % 1021 = 3 and check is 1018, spelled 31 and 26: "KRV1-ZT".
    const unsigned check = (check_modulus - shifted) % check_modulus;
    symbols.push_back(check / radix);
    symbols.push_back(check % radix);

    std::string text = std::string(prefix) + alphabet[version];
    for (std::size_t s = 0; s < symbols.size(); ++s) {
        if (s % group_size == 0) {
            text += '-';
        }
        text += alphabet[symbols[s]];
    }
    // The dashes count too: 17 bytes make 39 characters, 18 bytes make 41 and are refused.
    if (text.size() > max_length) {
        throw std::invalid_argument("settings code longer than " + std::to_string(max_length));
    }
    return text;
}

std::optional<Code_text> read_code_text(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    std::string compact;
    for (const char c : text) {
        if (c != '-') {
            compact += c;
        }
    }
    const std::string_view head(prefix);
    // Requires at least the version symbol after the prefix, so symbols.front() below has an
    // element to read.
    if (compact.size() < head.size() + 1) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(compact[i])) != head[i]) {
            return std::nullopt;
        }
    }
    std::vector<uint32_t> symbols;
    for (std::size_t i = head.size(); i < compact.size(); ++i) {
        const auto v = symbol_value(compact[i]);
        if (!v) {
            return std::nullopt;
        }
        symbols.push_back(*v);
    }
    // symbols: version, payload, check.
    if (symbols.front() == 0 || symbols.size() < 1 + check_symbols || remainder_of(symbols) != 0 ||
        symbols[symbols.size() - 2] * radix + symbols.back() >= check_modulus) {
        // Two symbols can hold up to 1023, so 1021 to 1023 would leave the same remainder as 0 to
        // 2; refusing them leaves one check spelling per code.
        return std::nullopt;
    }
    const std::size_t payload_symbols = symbols.size() - 1 - check_symbols;
    const std::size_t byte_count = payload_symbols * symbol_bits / 8;
    // Refuses symbol counts that no whole number of bytes produces: 3 symbols hold 15 bits, so 1
    // byte, which needs only 2.
    if (symbols_for_bytes(byte_count) != payload_symbols) {
        return std::nullopt;
    }
    Code_text result;
    result.version = symbols.front();
    result.bytes.assign(byte_count, 0);
    for (std::size_t s = 0; s < payload_symbols; ++s) {
        for (unsigned b = 0; b < symbol_bits; ++b) {
            const std::size_t bit = s * symbol_bits + b;
            // Index 1 + s steps over the version symbol.
            const bool set = (symbols[1 + s] >> (symbol_bits - 1 - b)) & 1u;
            if (bit >= byte_count * 8) {
                if (set) {
                    return std::nullopt;  // padding bits are zero
                }
            } else if (set) {
                result.bytes[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
            }
        }
    }
    return result;
}
