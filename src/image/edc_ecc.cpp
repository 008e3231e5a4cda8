#include "image/edc_ecc.h"

#include <array>
#include <cstring>

#include "image/sector.h"

namespace edc_ecc {
namespace {

// The EDC polynomial, bit-reversed: the CRC runs least significant bit first.
constexpr uint32_t edc_polynomial = 0xD8018001;
// GF(2^8) field polynomial of the Reed-Solomon product code: x^8 + x^4 + x^3 + x^2 + 1.
constexpr unsigned gf_polynomial = 0x11D;

constexpr std::array<uint32_t, 256> make_edc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1) ? edc_polynomial : 0);
        }
        table[i] = crc;
    }
    return table;
}

// Multiplication by alpha (x) in GF(2^8).
constexpr std::array<uint8_t, 256> make_times_alpha_table() {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned value = i << 1;
        if (i & 0x80) {
            value ^= gf_polynomial;
        }
        table[i] = static_cast<uint8_t>(value);
    }
    return table;
}

constexpr std::array<uint32_t, 256> edc_table = make_edc_table();
constexpr std::array<uint8_t, 256> times_alpha = make_times_alpha_table();

// Division by (alpha + 1): the inverse of v -> alpha * v + v.
constexpr std::array<uint8_t, 256> make_divide_alpha_plus_one_table() {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        table[i ^ times_alpha[i]] = static_cast<uint8_t>(i);
    }
    return table;
}

constexpr std::array<uint8_t, 256> divide_alpha_plus_one = make_divide_alpha_plus_one_table();

// Shape of one parity code over the 2340 bytes that start at the header (ECMA-130 annex A).
// The bytes are 16-bit words; each code word gathers `length` words with a fixed stride,
// separately for the low and the high byte of the words.
struct Parity_code {
    std::size_t vectors;       // code words per byte lane
    std::size_t length;        // data words per code word
    std::size_t vector_step;   // word step between the first words of two code words
    std::size_t element_step;  // word step between two words of one code word
    std::size_t output_offset;
};

constexpr std::size_t ecc_area_offset = raw_sector::header_offset;
constexpr Parity_code p_code{43, 24, 1, 43, raw_sector::ecc_p_offset};
constexpr Parity_code q_code{26, 43, 43, 44, raw_sector::ecc_q_offset};

static_assert(p_code.vectors * 2 * 2 == raw_sector::ecc_p_size);
static_assert(q_code.vectors * 2 * 2 == raw_sector::ecc_q_size);

// Writes the two parity words of every code word; the area spans all words the code covers
// (for Q this includes the P parity).
void compute_parity(uint8_t* sector, const Parity_code& code) {
    const uint8_t* area = sector + ecc_area_offset;
    const std::size_t area_bytes = code.output_offset - ecc_area_offset;
    const std::size_t lane_count = 2;
    const std::size_t parity_bytes = code.vectors * lane_count;
    uint8_t* out = sector + code.output_offset;
    for (std::size_t vector = 0; vector < code.vectors; ++vector) {
        for (std::size_t lane = 0; lane < lane_count; ++lane) {
            std::size_t position = (vector * code.vector_step) * lane_count + lane;
            uint8_t sum = 0;       // sum of the data bytes
            uint8_t weighted = 0;  // Horner evaluation at alpha
            for (std::size_t element = 0; element < code.length; ++element) {
                const uint8_t value = area[position];
                sum ^= value;
                weighted = times_alpha[weighted ^ value];
                position += code.element_step * lane_count;
                if (position >= area_bytes) {
                    position -= area_bytes;
                }
            }
            const uint8_t first = divide_alpha_plus_one[times_alpha[weighted] ^ sum];
            out[vector * lane_count + lane] = first;
            out[parity_bytes + vector * lane_count + lane] = first ^ sum;
        }
    }
}

// P and Q parity over the header, subheader, data and EDC; with header_as_zero the four header
// bytes count as zero (and are left as they are).
void compute_ecc(uint8_t* sector, bool header_as_zero) {
    uint8_t header[raw_sector::header_size];
    if (header_as_zero) {
        std::memcpy(header, sector + raw_sector::header_offset, raw_sector::header_size);
        std::memset(sector + raw_sector::header_offset, 0, raw_sector::header_size);
    }
    compute_parity(sector, p_code);
    compute_parity(sector, q_code);
    if (header_as_zero) {
        std::memcpy(sector + raw_sector::header_offset, header, raw_sector::header_size);
    }
}

}  // namespace

uint32_t compute_edc(const uint8_t* data, std::size_t size) {
    uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc = (crc >> 8) ^ edc_table[(crc ^ data[i]) & 0xFF];
    }
    return crc;
}

bool is_mode2_form1(const uint8_t* raw_sector) {
    constexpr uint8_t mode2 = 2;
    return raw_sector[raw_sector::mode_offset] == mode2 &&
           (raw_sector[raw_sector::submode_offset] & raw_sector::submode_form2) == 0;
}

void regenerate_mode2_form1(uint8_t* raw_sector) {
    // Form 1 EDC covers the subheader and the user data.
    const uint32_t edc = compute_edc(raw_sector + raw_sector::subheader_offset,
                                     raw_sector::edc_offset - raw_sector::subheader_offset);
    for (std::size_t i = 0; i < raw_sector::edc_size; ++i) {
        raw_sector[raw_sector::edc_offset + i] = static_cast<uint8_t>(edc >> (8 * i));
    }

    // Mode 2 keeps the header out of the ECC by counting it as zero.
    compute_ecc(raw_sector, true);
}

void regenerate_ecc(uint8_t* raw_sector) {
    constexpr uint8_t mode2 = 2;
    compute_ecc(raw_sector, raw_sector[raw_sector::mode_offset] == mode2);
}

}  // namespace edc_ecc
