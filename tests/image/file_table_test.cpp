// The file table inside the executable region.
#include <gtest/gtest.h>

#include <stdexcept>

#include "image/disc_image.h"
#include "raw_fixture.h"
#include "support/memory_disc.h"

namespace {

using raw_fixture::Bytes;

constexpr std::size_t exe_first = 24;
constexpr std::size_t exe_sectors = 318;

// The four bytes of the first value differ from one another, so a wrong byte order cannot pass
// unnoticed.
uint32_t lba_value(std::size_t i) {
    return 0x01020304u + static_cast<uint32_t>(i) * 0x00010101u;
}
uint16_t sectors_value(std::size_t i) {
    return static_cast<uint16_t>(0xA000 + i);
}

// Byte k of the executable image lives in sector 24 + k / 2048 at user offset k % 2048.
uint8_t& exe_byte(Bytes& image, std::size_t k) {
    // For k = 212884, the start of the first array, this is sector 24 + 103 = 127 and user offset
    // 1940.
    return image[(exe_first + k / 2048) * raw_sector::size + raw_sector::user_offset + k % 2048];
}

Bytes image_with_table() {
    Bytes image = raw_fixture::make_image(exe_first + exe_sectors);
    for (std::size_t i = 0; i < 3675; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            // Lowest byte first. The 3675 entries of 4 bytes end at 212884 + 14700 = 227584,
            // exactly where the 2-byte sector counts begin.
            exe_byte(image, 212884 + 4 * i + b) = static_cast<uint8_t>(lba_value(i) >> (8 * b));
        }
        for (std::size_t b = 0; b < 2; ++b) {
            exe_byte(image, 227584 + 2 * i + b) = static_cast<uint8_t>(sectors_value(i) >> (8 * b));
        }
    }
    return image;
}

TEST(File_table, reads_both_arrays_little_endian_from_the_executable) {
    const Bytes image = image_with_table();
    const Memory_disc disc(image);
    const File_table table = load_file_table(disc, "disc.bin");
    for (std::size_t i = 0; i < 3675; ++i) {
        ASSERT_EQ(table.lba[i], lba_value(i)) << i;
        ASSERT_EQ(table.sectors[i], sectors_value(i)) << i;
    }
    EXPECT_EQ(table.image_path, "disc.bin");
    // The extent offset does not wrap for large sector numbers.
    EXPECT_EQ(table.offset(3674), uint64_t{lba_value(3674)} * 2352);
}

TEST(File_table, an_image_that_ends_inside_the_executable_fails) {
    Bytes image = image_with_table();
    // The table ends well before the cut, at byte 234934 of the executable, yet loading must fail:
    // all 318 sectors have to be there in full, not just those that hold the table.
    image.resize(image.size() - 1);
    const Memory_disc disc(image);
    try {
        load_file_table(disc, "disc.bin");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot read the image: disc.bin");
    }
}

}  // namespace
