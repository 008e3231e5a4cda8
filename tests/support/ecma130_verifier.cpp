/*
 * Checks raw CD sectors field by field and reports the first fault of each as text. check_image
 * walks the sectors of an image and passes each to check_sector, which compares the sync, address,
 * mode and subheader before it computes the EDC and both parities. The parity checks feed the
 * bytes of each code word into Syndromes, which relies on gf_multiply; a word is valid when both
 * syndromes end at zero. Nothing is corrected or written.
 */
#include "support/ecma130_verifier.h"

#include <algorithm>
#include <array>

namespace ecma130 {
namespace {

constexpr std::size_t header_offset = 12;
constexpr std::size_t subheader_offset = 16;
// P starts after the 4 EDC bytes (24 + 2048 + 4) and takes 172 bytes; Q takes the last 104, up to
// 2352.
constexpr std::size_t p_parity_offset = 2076;
constexpr std::size_t q_parity_offset = 2248;

// Exponents of the EDC polynomial below x^32.
constexpr std::array<int, 7> edc_exponents{31, 16, 15, 4, 3, 1, 0};

uint32_t reflected_edc_mask() {
    uint32_t mask = 0;
    for (int exponent : edc_exponents) {
        // The CRC shifts right, so the exponents are mirrored: 31 lands in bit 0 and 0 in bit 31,
        // which gives 0xD8018001. The x^32 term is implied by the bit shifted out.
        mask |= uint32_t{1} << (31 - exponent);
    }
    return mask;
}

uint8_t from_bcd(uint8_t value) {
    // The high digit counts tens: 0x59 becomes 59.
    return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

// The byte at word `word`, lane `lane` of the 2340 bytes from the header, with the header
// counted as zero (Mode 2).
uint8_t ecc_byte(const uint8_t* raw, std::size_t word, std::size_t lane) {
    // Words 0 and 1 are the four header bytes 12 to 15; word 2 begins at byte 16, the subheader.
    const std::size_t at = header_offset + 2 * word + lane;
    if (at < subheader_offset) {
        return 0;
    }
    return raw[at];
}

// Syndromes S0 = sum c_i and S1 = sum c_i * alpha^(n-1-i) of one code word.
struct Syndromes {
    uint8_t s0 = 0;
    uint8_t s1 = 0;
    // The order of calls matters: each one multiplies the earlier bytes in s1 by alpha again, so
    // the parity bytes must come last. Adding 1 and then 3 gives s0 = 2 and s1 = 2 ^ 3 = 1.
    void add(uint8_t c) {
        constexpr uint8_t alpha = 2;
        s0 ^= c;
        s1 = static_cast<uint8_t>(gf_multiply(s1, alpha) ^ c);  // Horner's rule
    }
    bool zero() const { return s0 == 0 && s1 == 0; }
};

// P: 86 code words (43 columns x 2 lanes) of 24 data words down a column plus 2 parity bytes.
bool p_parity_ok(const uint8_t* raw) {
    for (std::size_t column = 0; column < 43; ++column) {
        for (std::size_t lane = 0; lane < 2; ++lane) {
            Syndromes word;
            for (std::size_t row = 0; row < 24; ++row) {
                // One row is 43 words, so 24 rows make 1032 words or 2064 bytes, from byte 12
                // right up to the P parity at 2076.
                word.add(ecc_byte(raw, row * 43 + column, lane));
            }
            word.add(raw[p_parity_offset + 2 * column + lane]);
            // The second parity row lies 86 bytes on, after 43 words of two bytes.
            word.add(raw[p_parity_offset + 86 + 2 * column + lane]);
            if (!word.zero()) {
                return false;
            }
        }
    }
    return true;
}

// Q: 52 code words (26 diagonals x 2 lanes) of 43 words over data and P parity, plus 2 parity.
bool q_parity_ok(const uint8_t* raw) {
    // The 1032 data words plus the 86 words of P parity.
    constexpr std::size_t covered_words = 1118;  // 2236 bytes from the header
    for (std::size_t diagonal = 0; diagonal < 26; ++diagonal) {
        for (std::size_t lane = 0; lane < 2; ++lane) {
            Syndromes word;
            for (std::size_t k = 0; k < 43; ++k) {
                // A step of 44 words goes one row down and one column right, and the modulo wraps
                // past the last row: diagonal 1 with k = 25 gives 1143, hence word 25.
                word.add(ecc_byte(raw, (diagonal * 43 + k * 44) % covered_words, lane));
            }
            word.add(raw[q_parity_offset + 2 * diagonal + lane]);
            word.add(raw[q_parity_offset + 52 + 2 * diagonal + lane]);
            if (!word.zero()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The start value 0 means that an empty or all-zero input yields 0.
uint32_t edc_bitwise(const uint8_t* data, std::size_t size) {
    const uint32_t mask = reflected_edc_mask();
    uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            const uint32_t feedback = (crc ^ (data[i] >> bit)) & 1;
            crc >>= 1;
            if (feedback) {
                crc ^= mask;
            }
        }
    }
    return crc;
}

uint8_t gf_multiply(uint8_t a, uint8_t b) {
    unsigned product = 0;
    unsigned shifted = a;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & (1 << bit)) {
            product ^= shifted;
        }
        shifted <<= 1;
        // Reduces as soon as bit 8 appears, so the shifted factor stays within a byte: 0x80 times
        // 2 becomes 0x100, then 0x1D.
        if (shifted & 0x100) {
            shifted ^= 0x11D;
        }
    }
    return static_cast<uint8_t>(product);
}

// Needs 2352 readable bytes at raw. The checks run in order and stop at the first fault, so later
// faults in the same sector stay unreported.
std::string check_sector(const uint8_t* raw, uint32_t lba) {
    if (raw[0] != 0x00 || raw[11] != 0x00) {
        return "bad sync";
    }
    for (std::size_t i = 1; i < 11; ++i) {
        if (raw[i] != 0xFF) {
            return "bad sync";
        }
    }
    // 75 frames make a second and 4500 a minute. Sector 22 is frame 172, stored as the BCD bytes
    // 00 02 22.
    const uint32_t frames = lba + 150;
    if (from_bcd(raw[12]) != frames / 4500 || from_bcd(raw[13]) != frames / 75 % 60 ||
        from_bcd(raw[14]) != frames % 75) {
        return "bad address";
    }
    if (raw[15] != 2) {
        return "not mode 2";
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (raw[16 + i] != raw[20 + i]) {
            return "subheader copies differ";
        }
    }
    // A form 2 sector lays out its data differently, so the EDC and parity positions used below
    // would not apply.
    if (raw[18] & 0x20) {
        return "form 2 sector";
    }
    // Covers bytes 16 to 2071, both subheader copies and the user data; sync and header are left
    // out.
    const uint32_t edc = edc_bitwise(raw + subheader_offset, edc_offset - subheader_offset);
    const uint32_t stored = uint32_t{raw[edc_offset]} | uint32_t{raw[edc_offset + 1]} << 8 |
                            uint32_t{raw[edc_offset + 2]} << 16 |
                            uint32_t{raw[edc_offset + 3]} << 24;
    if (edc != stored) {
        return "bad EDC";
    }
    // P goes first because Q also covers the P bytes: a damaged P byte is reported as a P fault.
    if (!p_parity_ok(raw)) {
        return "bad ECC P";
    }
    if (!q_parity_ok(raw)) {
        return "bad ECC Q";
    }
    return {};
}

std::vector<std::string> check_image(const std::vector<uint8_t>& image, std::size_t first,
                                     std::size_t count) {
    std::vector<std::string> faults;
    // Rounds down, so an incomplete last sector is reported below but never read.
    const std::size_t total = image.size() / raw_sector_size;
    if (image.size() % raw_sector_size != 0) {
        faults.push_back("image length is not a whole number of sectors");
    }
    // With 10 sectors, first 8 and count 5, the end is cut to 10. A first beyond the end checks
    // nothing.
    const std::size_t end = count == 0 ? total : std::min(total, first + count);
    for (std::size_t n = first; n < end; ++n) {
        const std::string fault =
            check_sector(image.data() + n * raw_sector_size, static_cast<uint32_t>(n));
        if (!fault.empty()) {
            faults.push_back("sector " + std::to_string(n) + ": " + fault);
        }
    }
    return faults;
}

}  // namespace ecma130
