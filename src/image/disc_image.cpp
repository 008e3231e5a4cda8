#include "image/disc_image.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"

namespace {

uint32_t read_le32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

uint16_t read_le16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool holds_check_text(std::istream& image, const Sector_geometry& geometry) {
    char text[disc_layout::check_size];
    image.seekg(static_cast<std::streamoff>(check_text_offset(geometry)));
    image.read(text, sizeof text);
    return image && static_cast<std::size_t>(image.gcount()) == sizeof text &&
           std::memcmp(text, disc_layout::check_text, sizeof text) == 0;
}

}  // namespace

void open_krv_bin(std::fstream& image, const std::string& path, Image_access access) {
    open_krv_bin(image, raw_image_source(path), access);
}

void open_krv_bin(std::fstream& image, const Image_source& source, Image_access access) {
    const std::string& path = source.data_path;
    const std::filesystem::path file = path_from_utf8(path);
    std::ios::openmode mode = std::ios::in | std::ios::binary;
    if (access == Image_access::read_write) {
        mode |= std::ios::out;
    }
    // A stream left open by an earlier job would otherwise keep the old file.
    if (image.is_open()) {
        image.close();
    }
    image.clear();
    // A folder, FIFO or device is refused before it is opened: opening a FIFO would block.
    refuse_special_file(file);
    image.open(file, mode);
    if (!image.is_open()) {
        throw std::runtime_error(cannot_open_message(path));
    }
    if (!holds_check_text(image, source.geometry)) {
        image.close();
        throw std::runtime_error(not_korvane_image_message(source.picked));
    }
}

File_table load_file_table(std::istream& image, const Image_source& source) {
    return load_file_table(image, source.picked, source.geometry);
}

File_table load_file_table(std::istream& image, const std::string& path,
                           const Sector_geometry& geometry) {
    std::vector<uint8_t> executable(std::size_t{disc_layout::executable_sectors} *
                                    raw_sector::user_size);
    Sector::instance()->read_sectors(
        image, geometry.sector_offset(disc_layout::executable_first_sector),
        disc_layout::executable_sectors, executable.data(), path, geometry);

    File_table table;
    table.image_path = path;
    table.geometry = geometry;
    for (std::size_t i = 0; i < disc_layout::file_count; ++i) {
        table.lba[i] =
            read_le32(executable.data() + disc_layout::lba_table_offset + sizeof(uint32_t) * i);
        table.sectors[i] =
            read_le16(executable.data() + disc_layout::sectors_table_offset + sizeof(uint16_t) * i);
    }
    return table;
}
