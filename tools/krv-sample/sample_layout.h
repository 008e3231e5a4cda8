// Where everything lies on the sample disc, in 2048-byte logical sectors (LBA).
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/sector.h"

namespace sample {

inline constexpr std::size_t sector_bytes = raw_sector::user_size;

inline constexpr uint32_t system_area_sectors = 16;
inline constexpr uint32_t primary_descriptor_lba = 16;
inline constexpr uint32_t terminator_descriptor_lba = 17;
inline constexpr uint32_t l_path_table_lba = 18;
inline constexpr uint32_t m_path_table_lba = 19;
// The game's check reads the third root record at byte 51897 = sector 22, so the root sits there.
inline constexpr uint32_t root_directory_lba = 22;
inline constexpr uint32_t data_directory_lba = 23;
inline constexpr uint32_t executable_lba = 24;
inline constexpr uint32_t executable_sectors = 318;
inline constexpr uint32_t system_cnf_lba = executable_lba + executable_sectors;
inline constexpr uint32_t first_data_file_lba = system_cnf_lba + 1;
// A few unused sectors at the end, as mastering tools leave them.
inline constexpr uint32_t trailing_sectors = 2;

inline constexpr char executable_name[] = "ZEBQ_473.82";
inline constexpr char data_directory_name[] = "DATAFILE";

}  // namespace sample
