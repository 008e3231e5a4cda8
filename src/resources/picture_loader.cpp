#include "resources/picture_loader.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>

#include "resources/zip_file.h"

namespace {
constexpr int rgba_channels = 4;
// The most digits of a PNM header's number that stb_image's int holds while it adds them up.
constexpr std::size_t most_pnm_digits = 9;

struct Stb_free {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool is_pnm_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// stb_image (Debian's) reads a PNM picture (P5, P6) on trust: it sums the width, height and
// largest value in an int without a check (ten digits overflow it), and reads samples of 16 bits
// past the end of a short picture. A header with a number of ten digits, samples of more than
// 8 bits, or fewer bytes after it than its pixels take is refused. White space and comments
// are skipped as stb_image skips them.
bool pnm_fits(const std::string& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        return true;
    }
    const uint64_t channels = bytes[1] == '5' ? 1 : 3;
    uint64_t numbers[3] = {};
    std::size_t at = 2;
    for (uint64_t& number : numbers) {
        while (at < bytes.size() && (is_pnm_space(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') {
                    ++at;
                }
            } else {
                ++at;
            }
        }
        std::size_t digits = 0;
        for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
            number = number * 10 + static_cast<uint64_t>(bytes[at] - '0');
            if (++digits > most_pnm_digits) {
                return false;
            }
        }
        if (digits == 0) {
            return true;  // no size: stb_image refuses it itself
        }
    }
    const auto [width, height, largest_value] = numbers;
    constexpr uint64_t largest_8_bit_value = 255;
    const std::size_t pixels_at = at + 1;  // past the one white-space byte that ends the header
    return largest_value <= largest_8_bit_value && pixels_at <= bytes.size() &&
           width * height * channels <= bytes.size() - pixels_at;
}

constexpr std::string_view png_signature = "\x89PNG\r\n\x1A\n";
constexpr std::size_t png_chunk_overhead = 12;  // length, type, CRC

// stb_image (Debian's) reserves room for a PNG's image data by what each chunk claims: one
// claiming more bytes than the entry holds would reserve gigabytes for a picture of a few
// bytes. Every chunk must lie inside the entry.
bool png_chunks_fit(const std::string& bytes) {
    if (!std::string_view(bytes).starts_with(png_signature)) {
        return true;
    }
    for (std::size_t at = png_signature.size(); bytes.size() - at >= png_chunk_overhead;) {
        uint64_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            length = (length << 8) | static_cast<uint8_t>(bytes[at + i]);
        }
        if (length > bytes.size() - at - png_chunk_overhead) {
            return false;
        }
        at += png_chunk_overhead + static_cast<std::size_t>(length);
    }
    return true;
}
}  // namespace

bool load_picture(zip_file& pack, const std::string& name, Picture& out) {
    const std::string entry = take_entry(pack, name);
    const std::size_t size = entry.size();
    if (size > static_cast<std::size_t>(INT_MAX) || !pnm_fits(entry) || !png_chunks_fit(entry)) {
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
