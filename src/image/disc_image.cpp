/*
 * Recognises the game's disc by its executable's name and reads the file table out of that
 * executable. Opening by path resolves to an Image_source first, then opens the data file and runs
 * the check before handing it over. Positions come from the sector geometry, so the same code
 * serves files with different sector layouts.
 */
#include "image/disc_image.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "image/image_errors.h"
#include "image/sector.h"

namespace {

uint32_t read_le32(const uint8_t* bytes) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted as int would
    // reach the sign bit. Bytes 10 02 00 00 give 0x210, or 528.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

uint16_t read_le16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool holds_check_text(const Disc_file& disc, const Sector_geometry& geometry) {
    uint8_t text[disc_layout::check_size];
    return disc.read_at(check_text_offset(geometry), text) &&
           std::memcmp(text, disc_layout::check_text, sizeof text) == 0;
}

}  // namespace

std::string disc_id(const Disc_file& disc, const Sector_geometry& geometry) {
    std::string id(disc_layout::check_size, '\0');
    if (!disc.read_at(check_text_offset(geometry),
                      std::span(reinterpret_cast<uint8_t*>(id.data()), id.size()))) {
        return {};
    }
    return id;
}

void check_krv_image(const Disc_file& disc, const std::string& picked,
                     const Sector_geometry& geometry) {
    // A failed read counts as a mismatch, so a file too short to reach the text gets this message
    // too.
    if (!holds_check_text(disc, geometry)) {
        throw std::runtime_error(not_korvane_image_message(picked));
    }
}

std::unique_ptr<Disc_file_on_disk> open_krv_bin(const std::string& path, Image_access access) {
    return open_krv_bin(raw_image_source(path), access);
}

std::unique_ptr<Disc_file_on_disk> open_krv_bin(const Image_source& source, Image_access access) {
    auto disc = std::make_unique<Disc_file_on_disk>(
        source.data_path,
        access == Image_access::read_write ? Open_mode::read_write : Open_mode::read);
    check_krv_image(*disc, source.picked, source.geometry);
    return disc;
}

File_table load_file_table(const Disc_file& disc, const Image_source& source) {
    return load_file_table(disc, source.picked, source.geometry);
}

File_table load_file_table(const Disc_file& disc, const std::string& path,
                           const Sector_geometry& geometry) {
    std::vector<uint8_t> executable(std::size_t{disc_layout::executable_sectors} *
                                    raw_sector::user_size);
    Sector::instance()->read_sectors(
        disc, geometry.sector_offset(disc_layout::executable_first_sector),
        disc_layout::executable_sectors, executable.data(), path, geometry);

    File_table table;
    table.image_path = path;
    table.geometry = geometry;
    for (std::size_t i = 0; i < disc_layout::file_count; ++i) {
        // Table offsets count user bytes of the joined sectors, not raw file bytes. Entry 1 has
        // its first sector at 212884 + 4 = 212888 and its count at 227584 + 2 = 227586.
        table.lba[i] =
            read_le32(executable.data() + disc_layout::lba_table_offset + sizeof(uint32_t) * i);
        table.sectors[i] =
            read_le16(executable.data() + disc_layout::sectors_table_offset + sizeof(uint16_t) * i);
    }
    return table;
}
