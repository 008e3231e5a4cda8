#include "resources/picture_loader.h"

#include <stb/stb_image.h>

#include <climits>
#include <memory>

#include "resources/zip_file.h"

namespace {
constexpr int rgba_channels = 4;

struct Stb_free {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
}  // namespace

bool load_picture(zip_file& pack, const std::string& name, Picture& out) {
    const std::string entry = take_entry(pack, name);
    const std::size_t size = entry.size();
    if (size > static_cast<std::size_t>(INT_MAX)) {
        return false;  // beyond what stb_image reads
    }

    int width = 0;
    int height = 0;
    int stored_channels = 0;
    const auto* bytes_in = reinterpret_cast<const stbi_uc*>(entry.data());
    // Only the header is read here; what it cannot size is left to the decoder to refuse.
    if (stbi_info_from_memory(bytes_in, static_cast<int>(size), &width, &height,
                              &stored_channels) &&
        (width > max_picture_side || height > max_picture_side)) {
        return false;
    }
    const std::unique_ptr<stbi_uc, Stb_free> pixels(stbi_load_from_memory(
        bytes_in, static_cast<int>(size), &width, &height, &stored_channels, rgba_channels));
    // A header without a size (a few bytes such as "P5`%") decodes to no pixels at all.
    if (!pixels || width <= 0 || height <= 0) {
        return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * rgba_channels;
    out.rgba.assign(pixels.get(), pixels.get() + bytes);
    out.width = width;
    out.height = height;
    return true;
}
