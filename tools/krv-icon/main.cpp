// krv-icon: writes the program's icon at one size from the source picture, for the desktop and
// the web page: a PNG, or for OUT.ico a Windows icon file that holds that PNG (a favicon).
//
//   krv-icon SOURCE.png SIZE OUT.png|OUT.ico
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

void put_u16(unsigned char* at, unsigned value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, uint32_t value) {
    put_u16(at, value & 0xFFFF);
    put_u16(at + 2, value >> 16);
}

// An icon file of one image stored as PNG: the 6-byte header (reserved, type 1 = icon, count),
// one 16-byte directory entry, then the PNG's bytes.
constexpr std::size_t ico_header_size = 6;
constexpr std::size_t ico_entry_size = 16;

void write_ico(const std::string& out, int size, const unsigned char* pixels) {
    int png_size = 0;
    std::unique_ptr<unsigned char, decltype(&std::free)> png(
        stbi_write_png_to_mem(pixels, size * channels, size, size, channels, &png_size),
        &std::free);
    if (!png) {
        throw std::runtime_error("cannot write " + out);
    }
    std::array<unsigned char, ico_header_size + ico_entry_size> head{};
    put_u16(&head[2], 1);  // an icon
    put_u16(&head[4], 1);  // one image
    unsigned char* entry = &head[ico_header_size];
    entry[0] = static_cast<unsigned char>(size >= 256 ? 0 : size);  // 0 stands for 256
    entry[1] = entry[0];
    put_u16(entry + 4, 1);   // colour planes
    put_u16(entry + 6, 32);  // bits a pixel
    put_u32(entry + 8, static_cast<uint32_t>(png_size));
    put_u32(entry + 12, static_cast<uint32_t>(head.size()));
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(head.data()), head.size());
    file.write(reinterpret_cast<const char*>(png.get()), png_size);
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + out);
    }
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
    if (width != height) {
        throw std::runtime_error("the picture " + source + " is not square");
    }
    std::vector<unsigned char> icon(static_cast<std::size_t>(size) * size * channels);
    // sRGB-aware filtering with the alpha weighted in, so edges do not darken.
    if (stbir_resize_uint8_srgb(pixels.get(), width, height, 0, icon.data(), size, size, 0,
                                channels, alpha_channel, 0) == 0) {
        throw std::runtime_error("cannot scale the picture " + source);
    }
    if (out.ends_with(".ico")) {
        write_ico(out, size, icon.data());
    } else if (stbi_write_png(out.c_str(), size, size, channels, icon.data(), size * channels) ==
               0) {
        throw std::runtime_error("cannot write " + out);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: krv-icon SOURCE.png SIZE OUT.png|OUT.ico\n", stderr);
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
