// Arbitrary bytes as a picture entry of the pack, decoded as the texture loader does.
#include <stdexcept>
#include <string>

#include "resources/pack_builder.h"
#include "resources/picture_loader.h"
#include "resources/zip_file.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zip_file pack;
    pack.load(make_zip({{"picture.png", std::vector<uint8_t>(data, data + size)}}));
    Picture picture;
    if (load_picture(pack, "picture.png", picture)) {
        fuzz::check(
            picture.width > 0 && picture.height > 0 &&
                picture.rgba.size() == std::size_t(picture.width) * std::size_t(picture.height) * 4,
            "a decoded picture has its pixels");
    }
    return 0;
}
