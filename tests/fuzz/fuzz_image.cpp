// An arbitrary file as the disc image: the name check, the file table, the five extents read
// into their models and written back, as export and import do.
#include <memory>
#include <stdexcept>

#include "image/disc_image.h"
#include "jobs/data_file_models.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::scratch_file("image.bin", fuzz::as_text(data, size)).string();
    std::unique_ptr<Disc_file_on_disk> disc;
    File_table table;
    try {
        disc = open_krv_bin(path, Image_access::read_write);
        table = load_file_table(*disc, path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const auto& model : data_file_models()) {
        // An extent past the end is refused after allocating up to 290 MB; skipping it keeps
        // the runs fast and loses nothing: the refusal is one short read.
        const uint16_t index = model->get_index();
        if (table.offset(index) + uint64_t{table.sectors[index]} * 2352 > size) {
            continue;
        }
        try {
            model->read_from_image(*disc, table);
        } catch (const std::runtime_error&) {
            continue;
        }
        fuzz::check(model->size == uint32_t{model->sectors} * 2048, "the whole extent is read");
        fuzz::check_framing(*model);
        // A changed first byte makes the write renew the sector's codes.
        if (model->size != 0) {
            model->buffer[0] ^= 0xFF;
        }
        try {
            model->write_to_image(*disc, table);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
