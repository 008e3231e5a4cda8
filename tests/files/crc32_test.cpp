// CRC-32 from Boost.CRC: the values zlib's crc32 gives, which checksums and journals already
// written hold.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "files/crc32.h"

namespace {

// Checks crc32_of and Crc32 against fixed values and against zlib's crc32 over generated bytes,
// taken whole and in pieces. bytes_of only lends the text's memory to the checksum, so the text
// must outlive the span.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, gives_the_known_values) {
    const struct {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},  // the check value of CRC-32
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crc32_of(bytes_of(c.text)), c.crc) << '"' << c.text << '"';
    }
}

TEST(Crc32, equals_zlibs_crc32_whole_and_in_pieces) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(17);
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{2352},
                                   std::size_t{65537}, std::size_t{1} << 20}) {
        std::vector<uint8_t> bytes(size);
        for (auto& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        const auto zlibs = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
        EXPECT_EQ(crc32_of(bytes), zlibs) << size << " bytes";

        Crc32 pieces;
        const std::span<const uint8_t> all(bytes);
        // Size 7 is cut into pieces of 2, 0 and 5 bytes, and size 1 into 0, 0 and 1. An empty
        // piece must leave the running value as it is, at the start as well as in the middle.
        const std::size_t cut = size / 3;
        pieces.add(all.first(cut));
        pieces.add(all.subspan(cut, 0));
        pieces.add(all.subspan(cut));
        EXPECT_EQ(pieces.value(), zlibs) << size << " bytes in pieces";
    }
}

}  // namespace
