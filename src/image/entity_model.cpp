#include "image/entity_model.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"

void Entity_model::allocate(uint32_t new_size) {
    buffer = std::make_unique<uint8_t[]>(new_size);
    size = new_size;
}

void Entity_model::read_file() {
    const std::filesystem::path file = path_from_utf8(path);
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw std::runtime_error(cannot_open_message(path));
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open()) {
        throw std::runtime_error(cannot_open_message(path));
    }
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (end < 0 || static_cast<uint64_t>(end) > std::numeric_limits<uint32_t>::max()) {
        throw std::runtime_error(cannot_open_message(path));
    }
    allocate(static_cast<uint32_t>(end));
    stream.seekg(0, std::ios::beg);
    stream.read(reinterpret_cast<char*>(buffer.get()), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(stream.gcount()) != size) {
        throw std::runtime_error(cannot_open_message(path));
    }
    normalize_size();
}

void Entity_model::write_file() const {
    std::ofstream stream(path_from_utf8(path), std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) {
        throw std::runtime_error(cannot_open_message(path));
    }
    stream.write(reinterpret_cast<const char*>(buffer.get()), static_cast<std::streamsize>(size));
    stream.close();
    if (!stream) {
        throw std::runtime_error(cannot_write_file_message(path));
    }
}

void Entity_model::read_from_image(std::istream& image, const File_table& table) {
    const uint16_t index = get_index();
    offset = table.offset(index);
    sectors = table.sectors[index];
    allocate(static_cast<uint32_t>(sectors * raw_sector::user_size));
    Sector::instance()->read_sectors(image, offset, sectors, buffer.get(), table.image_path,
                                     table.geometry);
    normalize_size();
}

void Entity_model::write_to_image(std::iostream& image, const File_table& table) {
    const uint16_t index = get_index();
    offset = table.offset(index);
    sectors = table.sectors[index];
    Sector::instance()->write_sectors(image, offset, sectors, buffer.get(), size, table.image_path,
                                      table.geometry);
}
