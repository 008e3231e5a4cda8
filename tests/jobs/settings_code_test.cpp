// The text form of settings codes and the payload they carry: round trips, and that mistyped
// codes are refused.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/settings_code.h"

namespace {

// The counts of a table like the window's: five radio groups, four check boxes.
const std::vector<uint32_t> window_counts = {5, 3, 3, 4, 4, 2, 3, 2, 2};

// Pairs values and counts by index, so there must be at least as many values as counts. It does
// not check ranges, which lets the pack tests build payloads that must be refused.
Code_payload payload_of(const std::vector<uint32_t>& counts, const std::vector<uint32_t>& values,
                        std::optional<uint32_t> multiplier, uint32_t seed) {
    Code_payload payload;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        payload.fields.push_back({values[i], counts[i]});
    }
    payload.multiplier = multiplier;
    payload.seed = seed;
    return payload;
}

// A code does not carry its counts, so whoever unpacks one has to supply them. This recovers them
// from the payload that the code was made from.
std::vector<uint32_t> counts_of(const Code_payload& payload) {
    std::vector<uint32_t> counts;
    for (const auto& field : payload.fields) {
        counts.push_back(field.count);
    }
    return counts;
}

// The tests treat 1 as the current version; payload_from refuses codes that carry another.
std::string code_of(const Code_payload& payload) {
    return write_code_text(1, pack_code_payload(payload));
}

// Gives nullopt whether the text is unreadable, the version differs or the bytes do not fit the
// counts, so the typo tests can check for refusal in one place.
std::optional<Code_payload> payload_from(const std::string& text,
                                         const std::vector<uint32_t>& counts) {
    const auto read = read_code_text(text);
    if (!read || read->version != 1) {
        return std::nullopt;
    }
    return unpack_code_payload(read->bytes, counts);
}

// What a code means once letter case, dashes and the look-alike letters are set aside.
std::string symbols_of(const std::string& text) {
    std::string symbols;
    for (const char c : text) {
        if (c == '-') {
            continue;
        }
        // The cast matters because toupper is undefined for negative values, which a plain char
        // can hold.
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == 'O') {
            upper = '0';
        } else if (upper == 'I' || upper == 'L') {
            upper = '1';
        }
        symbols += upper;
    }
    return symbols;
}

// Payloads spread over the whole range of every field, from a fixed engine.
std::vector<Code_payload> sample_payloads(std::size_t n) {
    // The fixed seed gives the same payloads on every run. The standard fixes this engine's
    // output, and taking remainders avoids the distribution classes, whose results may differ
    // between libraries.
    std::mt19937 engine(20261216);
    std::vector<Code_payload> payloads;
    // Besides the window's table there is one without fields, one with a single field, and one
    // with a count of 1, which allows just the value 0, and a count of 300, which needs more than
    // a byte.
    const std::vector<std::vector<uint32_t>> shapes = {window_counts, {}, {2}, {7, 1, 300}};
    for (std::size_t i = 0; i < n; ++i) {
        const auto& counts = shapes[i % shapes.size()];
        std::vector<uint32_t> values;
        for (const uint32_t count : counts) {
            values.push_back(engine() % count);
        }
        std::optional<uint32_t> multiplier;
        // Every third payload has no multiplier. The four shapes repeat with a different period,
        // so over twelve payloads each shape appears both with and without one.
        if (i % 3 != 0) {
            // Adding one makes the highest multiplier itself a possible result; the unsigned
            // literal keeps the sum from overflowing a signed int.
            multiplier = engine() % (settings_code::max_multiplier + 1u);
        }
        payloads.push_back(payload_of(counts, values, multiplier, static_cast<uint32_t>(engine())));
    }
    return payloads;
}

TEST(Settings_code_payload, edge_values_round_trip) {
    // An absent multiplier and a multiplier of 0 are different payloads and must stay different
    // after a round trip. 65537 sets one bit in each half of a 32-bit word.
    const std::vector<std::optional<uint32_t>> multipliers = {std::nullopt, 0u, 1u, 65537u,
                                                              2147483647u};
    const std::vector<uint32_t> seeds = {0u, 1u, 4294967295u};
    // The sets are all lowest values, all highest values, each one less than its count, and a
    // mixture.
    const std::vector<std::vector<uint32_t>> values = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, {4, 2, 2, 3, 3, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 0, 1}};
    for (const auto& multiplier : multipliers) {
        for (const uint32_t seed : seeds) {
            for (const auto& value_set : values) {
                const Code_payload payload = payload_of(window_counts, value_set, multiplier, seed);
                const std::string code = code_of(payload);
                EXPECT_EQ(payload_from(code, window_counts), payload) << code;
            }
        }
    }
}

// The length checked at the end follows from the bits: the window's fields take 3+2+2+2+2+1+2+1+1
// = 16, the multiplier and seed 32 each, so 80 bits or 10 bytes. At five bits a symbol that is 16,
// plus 2 check symbols makes 18. With the five-character prefix and two dashes between groups the
// code has 25 characters.
TEST(Settings_code_payload, canonical_form_is_short_grouped_and_upper_case) {
    for (const auto& payload : sample_payloads(40)) {
        const std::string code = code_of(payload);
        EXPECT_TRUE(code.starts_with("KRV1-")) << code;
        EXPECT_LE(code.size(), settings_code::max_length) << code;
        EXPECT_NE(code.back(), '-') << code;
        std::size_t group = 0;
        // Counting starts behind "KRV1-". A dash is accepted just after a full group, while the
        // last group has no dash after it and may be shorter.
        for (std::size_t i = 5; i < code.size(); ++i) {
            if (code[i] == '-') {
                EXPECT_EQ(group, settings_code::group_size) << code;
                group = 0;
            } else {
                EXPECT_NE(std::string(settings_code::alphabet).find(code[i]), std::string::npos)
                    << code;
                ++group;
            }
        }
    }
    // The window's table with every value at its highest: 18 symbols in three groups.
    EXPECT_EQ(
        code_of(payload_of(window_counts, {4, 2, 2, 3, 3, 1, 2, 1, 1}, 2147483647u, 4294967295u))
            .size(),
        25u);
}

// A value must be below its count, so 3 of 3 is refused, and a count of 0 leaves no valid value,
// not even 0. The last multiplier is one above the highest allowed.
TEST(Settings_code_payload, pack_refuses_values_outside_their_range) {
    EXPECT_THROW(pack_code_payload(payload_of({3}, {3}, std::nullopt, 0)), std::invalid_argument);
    EXPECT_THROW(pack_code_payload(payload_of({0}, {0}, std::nullopt, 0)), std::invalid_argument);
    EXPECT_THROW(pack_code_payload(payload_of({3}, {0}, 2147483648u, 0)), std::invalid_argument);
}

TEST(Settings_code_payload, unpack_refuses_bytes_that_pack_never_writes) {
    const auto bytes = pack_code_payload(payload_of({3, 2}, {2, 1}, 5u, 77));
    // The untouched bytes must unpack first, so that each refusal below comes from the one change
    // made.
    ASSERT_TRUE(unpack_code_payload(bytes, {3, 2}));
    // Wrong length either way, or read with other counts.
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(unpack_code_payload(longer, {3, 2}));
    EXPECT_FALSE(unpack_code_payload(std::span(bytes).first(bytes.size() - 1), {3, 2}));
    // These counts need 2+1+8*3 bits for the fields and 64 for the rest, 91 in all or 12 bytes, so
    // 9 bytes cannot fit them.
    EXPECT_FALSE(unpack_code_payload(bytes, {3, 2, 5, 5, 5, 5, 5, 5, 5, 5}));
    // First field 3 of 3 (bits 11).
    auto field_out_of_range = bytes;
    // The first field holds 2, binary 10, in the top two bits. Setting both makes it 3, which a
    // count of 3 does not allow.
    field_out_of_range[0] |= 0xC0;
    EXPECT_FALSE(unpack_code_payload(field_out_of_range, {3, 2}));
    // Multiplier field above 2147483648 (bits 3 to 34 hold it).
    auto multiplier_out_of_range = bytes;
    // This is the fourth bit from the top and the highest of the multiplier field, so it adds
    // 2147483648 to what is stored there.
    multiplier_out_of_range[0] |= 0x10;
    EXPECT_FALSE(unpack_code_payload(multiplier_out_of_range, {3, 2}));
    // A padding bit set (67 bits in 9 bytes: the last 5 are padding).
    auto padded = bytes;
    // Refusing stray padding keeps one byte form for each payload; otherwise different codes could
    // mean the same settings.
    padded.back() |= 0x01;
    EXPECT_FALSE(unpack_code_payload(padded, {3, 2}));
}

TEST(Settings_code_text, any_form_of_the_code_reads_the_same) {
    const Code_payload payload =
        payload_of(window_counts, {3, 1, 2, 0, 3, 1, 0, 1, 0}, 65537u, 4294967295u);
    const std::string code = code_of(payload);
    std::string lower, bare;
    // Builds a lower-case form and one without dashes. The list below adds surrounding white space
    // and dashes inside the prefix, all of which must give the same payload.
    for (const char c : code) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c != '-') {
            bare += c;
        }
    }
    for (const std::string& form :
         {code, lower, bare, "  " + code + "\n", "K-R-V-" + bare.substr(3)}) {
        EXPECT_EQ(payload_from(form, window_counts), payload) << form;
    }
}

TEST(Settings_code_text, look_alike_letters_read_as_their_digits) {
    // Find a code holding both 0 and 1 in its payload symbols.
    for (const auto& payload : sample_payloads(200)) {
        std::string code = code_of(payload);
        // The search starts at 5 because the prefix holds a 1 of its own, the version digit.
        const auto zero = code.find('0', 5), one = code.find('1', 5);
        if (zero == std::string::npos || one == std::string::npos) {
            continue;
        }
        code[zero] = 'o';
        code[one] = 'L';
        EXPECT_EQ(payload_from(code, counts_of(payload)), payload) << code;
        code[one] = 'i';
        EXPECT_EQ(payload_from(code, counts_of(payload)), payload) << code;
        // One suitable code is enough. If no sample has both digits, the loop runs out and the
        // test fails instead of passing unchecked.
        return;
    }
    FAIL() << "no sample code holds both 0 and 1";
}

TEST(Settings_code_text, refuses_text_that_is_no_code) {
    // The code is valid, so each text made from it is refused for its one change: another prefix,
    // version 0, a symbol added or taken away, or a space inside. Space is accepted around a code
    // but not within it.
    const std::string code = code_of(payload_of(window_counts, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3u, 9));
    for (const std::string& text :
         {std::string(), std::string("KRV1"), std::string("KRV1-"), std::string("KRV-"),
          std::string("XYZ") + code.substr(3), std::string("KRV0") + code.substr(4), code + "0",
          code.substr(0, code.size() - 1), code.substr(0, 10) + " " + code.substr(10),
          code + "U"}) {
        EXPECT_FALSE(read_code_text(text)) << text;
    }
}

TEST(Settings_code_text, version_travels_with_the_code) {
    const auto bytes = pack_code_payload(payload_of({4}, {2}, std::nullopt, 5));
    const std::string later = write_code_text(2, bytes);
    EXPECT_TRUE(later.starts_with("KRV2-")) << later;
    // read_code_text takes version 2 and reports it; turning away an unknown version is left to
    // the caller, as payload_from does.
    const auto read = read_code_text(later);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 2u);
    EXPECT_EQ(read->bytes, bytes);
    // The version is under the check value: the same symbols under another version are refused.
    EXPECT_FALSE(read_code_text("KRV1" + later.substr(4)));
    // The version has to fit one symbol, so 1 to 31 can be written and both 0 and 32 are refused.
    EXPECT_THROW(write_code_text(0, bytes), std::invalid_argument);
    EXPECT_THROW(write_code_text(32, bytes), std::invalid_argument);
}

TEST(Settings_code_text, too_long_a_code_is_never_written) {
    // 17 bytes: 28 payload symbols and 2 check symbols in five groups, 39 characters.
    EXPECT_EQ(write_code_text(1, std::vector<uint8_t>(17, 0xFF)).size(), 39u);
    // One more byte makes 144 bits, which need 29 payload symbols. With 2 check symbols that is
    // 31, which opens a sixth group and brings the code to 41 characters.
    EXPECT_THROW(write_code_text(1, std::vector<uint8_t>(18, 0xFF)), std::invalid_argument);
}

// Every printable character in every place of many codes: the code reads back only when the
// change left its symbols as they were (letter case, a look-alike letter, a dash moved).
TEST(Settings_code_text, every_single_character_change_is_refused) {
    std::size_t refused = 0;
    for (const auto& payload : sample_payloads(300)) {
        const std::string code = code_of(payload);
        const auto counts = counts_of(payload);
        for (std::size_t i = 0; i < code.size(); ++i) {
            // These are the 95 printable ASCII characters, from space to tilde.
            for (int c = 32; c < 127; ++c) {
                std::string typo = code;
                typo[i] = static_cast<char>(c);
                if (typo == code) {
                    continue;
                }
                // Putting a character in place of a dash adds a symbol, and a dash in place of a
                // character removes one, so both count as real changes.
                const bool same_symbols = symbols_of(typo) == symbols_of(code);
                const auto read = payload_from(typo, counts);
                if (same_symbols) {
                    EXPECT_EQ(read, payload) << code << " -> " << typo;
                } else {
                    // A single accepted typo ends the test, which avoids a flood of messages from
                    // the many combinations.
                    ASSERT_FALSE(read) << code << " -> " << typo;
                    ++refused;
                }
            }
        }
    }
    // Guards against a loop that tests next to nothing. The shortest sample code has 22 characters
    // and each place takes 94 other characters, so 20 places and 90 changes a code is a floor that
    // real runs pass.
    EXPECT_GT(refused, 300u * 20u * 90u);
}

TEST(Settings_code_text, every_swap_of_neighbours_is_refused) {
    for (const auto& payload : sample_payloads(300)) {
        const std::string code = code_of(payload);
        // Without dashes too, so that the version symbol meets the first payload symbol.
        std::string bare;
        for (const char c : code) {
            if (c != '-') {
                bare += c;
            }
        }
        for (const std::string& form : {code, bare}) {
            for (std::size_t i = 0; i + 1 < form.size(); ++i) {
                std::string swapped = form;
                // The swaps include the prefix, so a form starting with "RKV1" has to be refused
                // as well.
                std::swap(swapped[i], swapped[i + 1]);
                const auto read = payload_from(swapped, counts_of(payload));
                // Swapping equal neighbours, or a symbol with a dash, leaves the symbols in order,
                // and such a form must still read as the same payload.
                if (symbols_of(swapped) == symbols_of(code)) {
                    EXPECT_EQ(read, payload) << form << " -> " << swapped;
                } else {
                    ASSERT_FALSE(read) << form << " -> " << swapped;
                }
            }
        }
    }
}

TEST(Settings_code_text, invalid_code_message_names_the_text_as_typed) {
    // The text is repeated in the lower case it was typed in, not in the canonical form.
    EXPECT_EQ(invalid_settings_code_message("krv1-abc"), "Not a valid settings code: krv1-abc");
    // The exception builds the same message from the bare text, so callers pass just the code and
    // not a finished sentence.
    EXPECT_STREQ(Settings_code_error("x").what(), "Not a valid settings code: x");
}

}  // namespace
