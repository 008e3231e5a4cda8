// The checksum of the written data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/data_checksum.h"

namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Data_checksum, is_zlibs_crc32_in_name_order) {
    const std::string check = "123456789";
    // The standard check value of CRC-32.
    EXPECT_EQ(data_checksum({{"A.BIN", bytes_of(check)}}), 0xCBF43926u);
    // Split over two files, given in any order: the files count in ascending name order.
    const std::string head = "1234", tail = "56789";
    EXPECT_EQ(data_checksum({{"ENEMYSET.BIN", bytes_of(tail)}, {"DATA4000.BIN", bytes_of(head)}}),
              0xCBF43926u);
    EXPECT_NE(data_checksum({{"ENEMYSET.BIN", bytes_of(head)}, {"DATA4000.BIN", bytes_of(tail)}}),
              0xCBF43926u);
    EXPECT_EQ(data_checksum({}), 0u);
}

TEST(Data_checksum, text_is_eight_upper_case_hex_digits) {
    EXPECT_EQ(checksum_text(0xCBF43926u), "CBF43926");
    EXPECT_EQ(checksum_text(0x0000ABCDu), "0000ABCD");
    EXPECT_EQ(checksum_text(0u), "00000000");
}

}  // namespace
