/*
 * Reads and replaces the 2048 user bytes of consecutive raw sectors. A run is bounds-checked, then
 * read whole into memory; reading copies the user bytes out of it, while patching edits a second
 * copy and returns both. Writing is that same patch followed by one write, so a caller that wants
 * only the before and after bytes can stop at the patch. The class holds no state, and sector
 * layout comes from the geometry passed in.
 */
#include "image/sector.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "image/edc_ecc.h"
#include "image/image_errors.h"

namespace {

// One read of the whole raw run; a short read is an error so that nothing half-read is written.
std::vector<uint8_t> read_raw_run(const Disc_file& image, uint64_t offset, uint16_t sectors,
                                  const std::string& image_path, const Sector_geometry& geometry) {
    require_run_inside(image, offset, sectors, image_path, geometry);
    std::vector<uint8_t> raw(geometry.run_bytes(sectors));
    if (!image.read_at(offset, raw)) {
        throw std::runtime_error(cannot_read_image_message(image_path));
    }
    return raw;
}

}  // namespace

void require_run_inside(const Disc_file& image, uint64_t offset, uint16_t sectors,
                        const std::string& image_path, const Sector_geometry& geometry) {
    const uint64_t end = image.size();
    // The offset is tested first, so the subtraction cannot wrap; adding offset and length instead
    // could overflow with a damaged offset.
    if (offset > end || geometry.run_bytes(sectors) > end - offset) {
        throw std::runtime_error(cannot_read_image_message(image_path));
    }
}

Sector* Sector::instance() {
    static Sector sector;
    return &sector;
}

void Sector::read_sectors(const Disc_file& image, uint64_t offset, uint16_t sectors, uint8_t* out,
                          const std::string& image_path, const Sector_geometry& geometry) const {
    // An empty run returns before the bounds check, so its offset is not looked at.
    if (sectors == 0) {
        return;
    }
    const std::vector<uint8_t> raw = read_raw_run(image, offset, sectors, image_path, geometry);
    for (std::size_t k = 0; k < sectors; ++k) {
        // With a stride of 2448, sector 1 is read from byte 2448 + 24 = 2472 of the run and lands
        // at byte 2048 of out.
        std::memcpy(out + k * raw_sector::user_size,
                    raw.data() + k * geometry.stride + geometry.user_offset, raw_sector::user_size);
    }
}

Raw_run Sector::patch_sectors(const Disc_file& image, uint64_t offset, uint16_t sectors,
                              const uint8_t* in, std::size_t in_size, const std::string& image_path,
                              const Sector_geometry& geometry) const {
    Raw_run run;
    run.offset = offset;
    if (sectors == 0) {
        return run;
    }
    run.before = read_raw_run(image, offset, sectors, image_path, geometry);
    run.after = run.before;

    // Only sectors whose user bytes really change get new codes, so writing back what was
    // read leaves the image byte-identical, codes included.
    for (std::size_t k = 0; k < sectors; ++k) {
        const std::size_t in_offset = k * raw_sector::user_size;
        if (in_offset >= in_size) {
            break;
        }
        // An in_size of 3000 replaces 2048 bytes in sector 0 and 952 in sector 1; later sectors
        // are left alone.
        const std::size_t length = std::min(raw_sector::user_size, in_size - in_offset);
        uint8_t* sector = run.after.data() + k * geometry.stride;
        uint8_t* user = sector + geometry.user_offset;
        if (std::memcmp(user, in + in_offset, length) == 0) {
            continue;
        }
        std::memcpy(user, in + in_offset, length);
        // A sector of another form keeps the code bytes it was read with.
        if (edc_ecc::is_mode2_form1(sector)) {
            edc_ecc::regenerate_mode2_form1(sector);
        }
    }
    return run;
}

void Sector::write_sectors(Disc_file_on_disk& image, uint64_t offset, uint16_t sectors,
                           const uint8_t* in, std::size_t in_size, const std::string& image_path,
                           const Sector_geometry& geometry) const {
    const Raw_run run = patch_sectors(image, offset, sectors, in, in_size, image_path, geometry);
    // Empty means no sectors were asked for; a run without changes is not empty and is still
    // written back.
    if (run.after.empty()) {
        return;
    }
    if (!image.write_at(offset, run.after)) {
        throw std::runtime_error(cannot_write_image_message(image_path));
    }
}
