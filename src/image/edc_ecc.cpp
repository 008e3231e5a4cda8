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

constexpr std::size_t lane_count = 2;

// Where the 16-bit word of each element of each code word lies in the area, code word after
// code word: both byte lanes of a word are worked on at once, through tables that treat the
// two bytes of a word each on its own. A disc's worth of sectors goes through here.
template <Parity_code code>
constexpr auto make_word_positions() {
    const std::size_t area_words = (code.output_offset - ecc_area_offset) / lane_count;
    std::array<uint16_t, code.vectors * code.length> positions{};
    std::size_t at = 0;
    for (std::size_t vector = 0; vector < code.vectors; ++vector) {
        std::size_t position = vector * code.vector_step;
        for (std::size_t element = 0; element < code.length; ++element) {
            positions[at++] = static_cast<uint16_t>(position);
            position += code.element_step;
            if (position >= area_words) {
                position -= area_words;
            }
        }
    }
    return positions;
}

constexpr auto p_positions = make_word_positions<p_code>();
constexpr auto q_positions = make_word_positions<q_code>();

using Word_table = std::array<uint16_t, 1 << 16>;

// A byte table applied to both bytes of a word; made at first use, not kept in the program.
Word_table word_table_of(const std::array<uint8_t, 256>& bytes) {
    Word_table words{};
    for (std::size_t word = 0; word < words.size(); ++word) {
        words[word] = static_cast<uint16_t>(bytes[word & 0xFF] | bytes[word >> 8] << 8);
    }
    return words;
}

const Word_table& word_times_alpha() {
    static const Word_table table = word_table_of(times_alpha);
    return table;
}

const Word_table& word_divide_alpha_plus_one() {
    static const Word_table table = word_table_of(divide_alpha_plus_one);
    return table;
}

// Writes the two parity words of every code word; the area spans all words the code covers
// (for Q this includes the P parity).
template <Parity_code code, std::size_t count>
void compute_parity(uint8_t* sector, const std::array<uint16_t, count>& positions) {
    const Word_table& times = word_times_alpha();
    const Word_table& divide = word_divide_alpha_plus_one();
    const uint8_t* area = sector + ecc_area_offset;
    const std::size_t parity_bytes = code.vectors * lane_count;
    uint8_t* out = sector + code.output_offset;
    const uint16_t* position = positions.data();
    for (std::size_t vector = 0; vector < code.vectors; ++vector) {
        uint16_t sum = 0;       // sum of the data words, lane by lane
        uint16_t weighted = 0;  // Horner evaluation at alpha
        for (std::size_t element = 0; element < code.length; ++element) {
            const uint8_t* bytes = area + std::size_t{*position++} * lane_count;
            const auto value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            sum ^= value;
            weighted = times[weighted ^ value];
        }
        const uint16_t first = divide[times[weighted] ^ sum];
        const uint16_t second = first ^ sum;
        out[vector * lane_count] = static_cast<uint8_t>(first);
        out[vector * lane_count + 1] = static_cast<uint8_t>(first >> 8);
        out[parity_bytes + vector * lane_count] = static_cast<uint8_t>(second);
        out[parity_bytes + vector * lane_count + 1] = static_cast<uint8_t>(second >> 8);
    }
}

// P and Q parity over the header, subheader, data and EDC; with header_as_zero the four header
// bytes count as zero (and are left as they are).
void compute_ecc(uint8_t* sector, bool header_as_zero) {
    uint8_t header[raw_sector::header_size] = {};
    if (header_as_zero) {
        std::memcpy(header, sector + raw_sector::header_offset, raw_sector::header_size);
        std::memset(sector + raw_sector::header_offset, 0, raw_sector::header_size);
    }
    compute_parity<p_code>(sector, p_positions);
    compute_parity<q_code>(sector, q_positions);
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
