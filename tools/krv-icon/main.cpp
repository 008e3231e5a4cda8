// krv-icon: writes the program's icon at one size from the source picture, for the desktop.
//
//   krv-icon SOURCE.png SIZE OUT.png
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Loading asks for this many channels whatever the picture holds, so the buffer size, scaling and
// row length can all rely on it.
constexpr int channels = 4;  // RGBA
constexpr int alpha_channel = 3;
// Also bounds the memory: 1024 * 1024 * 4 bytes is 4 MiB.
constexpr int largest_size = 1024;

// Lets unique_ptr release the pixels through stb's own function, on the error paths as well.
struct Stb_free {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

int parse_size(const std::string& text) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // from_chars stops at the first character that is no digit, so the end test is what rejects
    // "64px", which parses as 64. Empty text and numbers too large for an int set error.
    if (error != std::errc() || end != text.data() + text.size() || size < 1 ||
        size > largest_size) {
        throw std::runtime_error("not a size from 1 to " + std::to_string(largest_size) + ": " +
                                 text);
    }
    return size;
}

void make_icon(const std::string& source, int size, const std::string& out) {
    int width = 0;
    int height = 0;
    int source_channels = 0;
    std::unique_ptr<unsigned char, Stb_free> pixels(
        stbi_load(source.c_str(), &width, &height, &source_channels, channels));
    if (!pixels) {
        throw std::runtime_error("cannot read the picture " + source + ": " +
                                 stbi_failure_reason());
    }
    // The output is always square, so any other shape would come out stretched.
    if (width != height) {
        throw std::runtime_error("the picture " + source + " is not square");
    }
    // The cast makes the whole product std::size_t. Size 64 needs 64 * 64 * 4 = 16384 bytes.
    std::vector<unsigned char> icon(static_cast<std::size_t>(size) * size * channels);
    // sRGB-aware filtering with the alpha weighted in, so edges do not darken.
    if (stbir_resize_uint8_srgb(pixels.get(), width, height, 0, icon.data(), size, size, 0,
                                channels, alpha_channel, 0) == 0) {
        throw std::runtime_error("cannot scale the picture " + source);
    }
    // The last argument is the length of a row in bytes, 256 for size 64; the resize call passes 0
    // instead, meaning rows without gaps.
    if (stbi_write_png(out.c_str(), size, size, channels, icon.data(), size * channels) == 0) {
        throw std::runtime_error("cannot write " + out);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // argv[0] is the program's name, so three arguments make four. Misuse exits with 2, failed
    // work with 1.
    if (argc != 4) {
        std::fputs("usage: krv-icon SOURCE.png SIZE OUT.png\n", stderr);
        return 2;
    }
    try {
        make_icon(argv[1], parse_size(argv[2]), argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "krv-icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
