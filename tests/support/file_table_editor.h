// Rewrites one entry of the file table inside an image, with valid EDC/ECC, to make the
// damaged tables a hostile or unlucky disc may carry.
//
//   krv_test::set_file_table_entry(image, 3183, 22, 4);   // ENEMYSET.BIN over the root folder
#pragma once

#include <cstdint>
#include <filesystem>

namespace krv_test {

void set_file_table_entry(const std::filesystem::path& image, uint16_t index, uint32_t lba,
                          uint16_t sectors);

}  // namespace krv_test
