/*
 * Moves a data file's bytes between a folder, a disc image and the buffer in memory. Both loading
 * paths size the buffer anew, fill it and only then call normalize_size(), which a derived class
 * supplies. Each image operation looks up offset and sectors again through get_index(), so the
 * table passed in decides the place, not an earlier load.
 */
#include "image/entity_model.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>

#include "files/whole_file.h"

#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"

void Entity_model::allocate(uint32_t new_size) {
    buffer = std::make_unique<uint8_t[]>(new_size);
    size = new_size;
}

void Entity_model::read_file() {
    const File_bytes bytes = read_whole_file(path_from_utf8(path));
    // size holds 32 bits, so the cast below would cut a longer length short.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        throw std::runtime_error(cannot_open_message(path));
    }
    allocate(static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    normalize_size();
}

void Entity_model::write_file() const {
    write_whole_file(path_from_utf8(path), std::span<const uint8_t>(buffer.get(), size));
}

void Entity_model::read_from_image(const Disc_file& image, const File_table& table) {
    const uint16_t index = get_index();
    offset = table.offset(index);
    sectors = table.sectors[index];
    // Comes before allocate(), so an extent refused here leaves the old buffer and size as they
    // were, though offset and sectors have already changed.
    require_run_inside(image, offset, sectors, table.image_path, table.geometry);
    // Whole sectors are taken, whereas read_file() takes the file's exact length.
    allocate(static_cast<uint32_t>(sectors * raw_sector::user_size));
    Sector::instance()->read_sectors(image, offset, sectors, buffer.get(), table.image_path,
                                     table.geometry);
    normalize_size();
}

Raw_run Entity_model::patch_in_image(const Disc_file& image, const File_table& table) {
    const uint16_t index = get_index();
    offset = table.offset(index);
    sectors = table.sectors[index];
    return Sector::instance()->patch_sectors(image, offset, sectors, buffer.get(), size,
                                             table.image_path, table.geometry);
}

void Entity_model::write_to_image(Disc_file_on_disk& image, const File_table& table) {
    const uint16_t index = get_index();
    offset = table.offset(index);
    sectors = table.sectors[index];
    Sector::instance()->write_sectors(image, offset, sectors, buffer.get(), size, table.image_path,
                                      table.geometry);
}
