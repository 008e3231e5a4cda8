// An independent checker of raw CD-ROM XA Mode 2 Form 1 sectors (ECMA-130), for tests.
//
// It shares no code with the program's own EDC/ECC writer: the EDC is a bit-at-a-time CRC
// taken from the polynomial's exponents, and the ECC is checked through the syndromes of the
// P and Q Reed-Solomon code words with GF(2^8) products done by shift and add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ecma130 {

// Layout of a raw Mode 2 Form 1 sector: sync, header, two subheader copies, the user data,
// then the EDC and the P and Q parity up to the end.
inline constexpr std::size_t raw_sector_size = 2352;
inline constexpr std::size_t user_offset = 24;
inline constexpr std::size_t user_size = 2048;
inline constexpr std::size_t edc_offset = user_offset + user_size;

// CRC of the EDC polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, least significant
// bit first, starting from 0.
uint32_t edc_bitwise(const uint8_t* data, std::size_t size);

// Product in GF(2^8) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1.
uint8_t gf_multiply(uint8_t a, uint8_t b);

// Checks one raw sector: sync, BCD address of logical sector `lba` (two seconds of lead-in),
// mode 2, matching subheader copies with the form 2 bit clear, EDC, P and Q parity.
// Returns an empty text when the sector is sound, else what is wrong with it.
std::string check_sector(const uint8_t* raw, uint32_t lba);

// Checks sectors [first, first + count) of a raw image held in memory (count 0: up to the end).
// Returns one line per faulty sector: "sector N: <fault>"; empty when all are sound.
std::vector<std::string> check_image(const std::vector<uint8_t>& image, std::size_t first = 0,
                                     std::size_t count = 0);

}  // namespace ecma130
