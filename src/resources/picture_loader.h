// Pictures out of the resource pack, decoded to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class zip_file;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Wider or higher than any picture of the window. A few header bytes can claim a picture of
// gigabytes, which stb_image would allocate and then fill pixel by pixel for minutes.
inline constexpr int max_picture_side = 4096;

// Loads the named entry and decodes it with stb_image, 4 channels, no flip. Throws "not found"
// (before anything is allocated) or "file couldn't be read"; returns false when the bytes do
// not decode, give no pixels, or claim a side above max_picture_side. out is changed only on
// success.
bool load_picture(zip_file& pack, const std::string& name, Picture& out);
