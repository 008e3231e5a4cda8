// The cue-sheet reader on arbitrary text: recognising a sheet, parsing it with libcue, and
// resolving a pick that holds it. A sheet is either refused with a message or gives tracks.
#include <exception>
#include <filesystem>
#include <string>

#include "image/cue_sheet.h"
#include "image/image_source.h"
#include "image/paths.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));
    if (looks_like_cue_sheet(text)) {
        parse_cue_sheet(text);
    }
    try {
        const Image_source source =
            resolve_image_source(fuzz::scratch_file("disc.cue", text).string());
        fuzz::check(!source.data_path.empty() &&
                        !std::filesystem::is_directory(path_from_utf8(source.data_path)),
                    "a resolved pick names a file as its data track");
    } catch (const std::exception& refused) {
        fuzz::check(*refused.what() != '\0', "a refused pick says why");
    }
    return 0;
}
