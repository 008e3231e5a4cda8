// Opening and checking the game's disc image, and the file table its executable carries.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "image/disc_file.h"
#include "image/disc_file_on_disk.h"
#include "image/image_source.h"
#include "image/sector_geometry.h"

namespace disc_layout {
// Name of the game's executable: the third record of the ISO 9660 root directory, at user
// byte 129 of sector 22; byte 51897 of a raw 2352-byte image.
inline constexpr uint32_t check_sector = 22;
inline constexpr std::size_t check_user_offset = 129;
inline constexpr uint64_t check_offset = 51897;
inline constexpr char check_text[] = "ZEBQ_473.82";
inline constexpr std::size_t check_size = sizeof(check_text) - 1;

inline constexpr uint32_t executable_first_sector = 24;
inline constexpr uint64_t executable_offset = 56448;  // sector 24
inline constexpr uint16_t executable_sectors = 318;

inline constexpr std::size_t file_count = 3675;
inline constexpr std::size_t lba_table_offset = 212884;      // in the executable image
inline constexpr std::size_t sectors_table_offset = 227584;  // directly after the lba table
}  // namespace disc_layout

static_assert(disc_layout::executable_offset ==
              raw_2352_geometry.sector_offset(disc_layout::executable_first_sector));
static_assert(disc_layout::check_offset ==
              raw_2352_geometry.sector_offset(disc_layout::check_sector) +
                  raw_2352_geometry.user_offset + disc_layout::check_user_offset);
static_assert(disc_layout::sectors_table_offset ==
              disc_layout::lba_table_offset + disc_layout::file_count * 4);

enum class Image_access { read_only, read_write };

// The game's file table: first sector and sector count of every game file.
struct File_table {
    std::array<uint32_t, disc_layout::file_count> lba{};
    std::array<uint16_t, disc_layout::file_count> sectors{};
    // The image the table was read from, for the messages of later reads and writes.
    std::string image_path;
    // How the sectors lie in the file the table was read from.
    Sector_geometry geometry;

    uint64_t offset(std::size_t index) const { return geometry.sector_offset(lba[index]); }
};

// Where the check text lies in a file of the given geometry.
inline uint64_t check_text_offset(const Sector_geometry& geometry) {
    return geometry.sector_offset(disc_layout::check_sector) + geometry.user_offset +
           disc_layout::check_user_offset;
}

// The name of the game's executable as the disc holds it where the check reads it: the disc's
// ID, by which some emulators look its patches up. Empty when it cannot be read.
std::string disc_id(const Disc_file& disc, const Sector_geometry& geometry);

// Throws the check message naming picked unless the disc holds the game's executable name where
// geometry puts it. Reads only.
void check_krv_image(const Disc_file& disc, const std::string& picked,
                     const Sector_geometry& geometry);

// Opens the image and checks that it is the game's disc. Throws std::runtime_error with
// "Cannot open the file: <path>", the not-a-regular-file or the check message; the image is
// never changed. read_only is for the jobs that never write (info, export), so a read-only image
// works there.
std::unique_ptr<Disc_file_on_disk> open_krv_bin(const std::string& path,
                                                Image_access access = Image_access::read_write);
// The same for a resolved image: opens source.data_path with its geometry. "Cannot open the
// file: " names the data file, the check message names the file the user picked.
std::unique_ptr<Disc_file_on_disk> open_krv_bin(const Image_source& source, Image_access access);

// Reads the file table out of the executable region of the disc; path names it in messages.
// Throws "Cannot read the image: <path>" when the region cannot be read in full.
File_table load_file_table(const Disc_file& disc, const std::string& path,
                           const Sector_geometry& geometry = raw_2352_geometry);
File_table load_file_table(const Disc_file& disc, const Image_source& source);
