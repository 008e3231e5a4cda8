/*
 * Patches one entry across two parallel tables, a 4-byte lba and a 2-byte sector count, both found
 * by the same index. Each field is a read, change and write back of user data, so the neighbouring
 * entries keep their values.
 */
#include "support/file_table_editor.h"

#include <stdexcept>
#include <vector>

#include "image/disc_file_on_disk.h"
#include "image/disc_image.h"
#include "image/sector.h"

namespace krv_test {

namespace {

// Puts value (little-endian, size bytes) at position of the executable's user data.
void put_le(Disc_file_on_disk& disc, const std::string& name, std::size_t position, uint32_t value,
            std::size_t size) {
    // position counts user bytes only, so it becomes a sector number first and then a raw offset.
    // With 2048 user bytes per sector, a 4-byte field at 2047 has one byte in sector 0 and three
    // in sector 1.
    const std::size_t sector = position / raw_sector::user_size;
    const uint64_t offset = disc_layout::executable_offset + sector * raw_sector::size;
    std::vector<uint8_t> user(2 * raw_sector::user_size);
    // Two sectors: a field may straddle the boundary.
    Sector::instance()->read_sectors(disc, offset, 2, user.data(), name);
    const std::size_t at = position % raw_sector::user_size;
    for (std::size_t i = 0; i < size; ++i) {
        user[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    Sector::instance()->write_sectors(disc, offset, 2, user.data(), user.size(), name);
}

}  // namespace

void set_file_table_entry(const std::filesystem::path& image, uint16_t index, uint32_t lba,
                          uint16_t sectors) {
    Disc_file_on_disk disc(image.string(), Open_mode::read_write);
    put_le(disc, image.string(), disc_layout::lba_table_offset + 4 * std::size_t{index}, lba, 4);
    put_le(disc, image.string(), disc_layout::sectors_table_offset + 2 * std::size_t{index},
           sectors, 2);
}

}  // namespace krv_test
