// An arbitrary file as the resource pack: deciphered, opened as a zip archive, and every entry
// read each way the program reads one, pictures decoded.
#include <stdexcept>
#include <vector>

#include "resources/pack_cipher.h"
#include "resources/picture_loader.h"
#include "resources/zip_file.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> bytes;
    decrypt2(fuzz::scratch_file("randomizer.dat", fuzz::as_text(data, size)), bytes);
    fuzz::check(bytes.size() == size, "the whole pack is deciphered");
    zip_file pack;
    try {
        pack.load(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const zip_entry_info& entry : pack.entries()) {
        try {
            fuzz::check(pack.getinfo(entry.name).file_size == entry.info.file_size,
                        "one size per entry");
            const std::string whole = pack.read(entry.name);
            fuzz::check(whole.size() == entry.info.file_size, "the entry is read whole");
            fuzz::check(take_entry(pack, entry.name) == whole, "both reads agree");
            Picture picture;
            if (load_picture(pack, entry.name, picture)) {
                fuzz::check(picture.width > 0 && picture.height > 0 &&
                                picture.rgba.size() ==
                                    std::size_t(picture.width) * std::size_t(picture.height) * 4,
                            "a decoded picture has its pixels");
            }
        } catch (const std::runtime_error&) {
            // "not found" for a name that differs only in case, "file couldn't be read"
        }
    }
    return 0;
}
