/*
 * Checks how a picture is read from an entry of a zip archive built in memory and turned into rows
 * of RGBA bytes. Each test packs hand-made bytes, loads them into an archive and calls
 * load_picture on an entry name. A picture that decodes gives true and fills the output, bytes
 * that cannot be decoded give false, and a missing or damaged entry raises an error. The archive
 * hands out one shared stream, so several tests also check that a load neither picks up bytes left
 * by an earlier reader nor leaves its own behind.
 */
#include "resources/picture_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_fixtures.h"
#include "resources/pack_builder.h"
#include "resources/zip_file.h"

namespace {

using krv_test::error_of;
using resource_fixtures::Bytes;
using resource_fixtures::bytes_of;
using resource_fixtures::drain;
using resource_fixtures::Png_writer;

// Png_writer takes four bytes per pixel for type 6 and three for anything else, so the type must
// match the pixel array passed with it: 18 bytes for 3 x 2 RGB, 24 for RGBA.
constexpr uint8_t colour_type_rgb = 2;
constexpr uint8_t colour_type_rgba = 6;

// 3 x 2 pixels, rows top to bottom.
const Bytes rgb_pixels = {
    255, 0, 0, 0,   255, 0,   0,  0,  255,  // red, green, blue
    0,   0, 0, 255, 255, 255, 16, 32, 48,   // black, white, dark
};
// The alphas run from 0 to 255 with values between, so a loader that dropped alpha or multiplied
// it into the colours would fail: 1, 2, 3, 4 must come back unchanged.
const Bytes rgba_pixels = {
    255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 255, 1, 2, 3, 4, 16, 32, 48, 200,
};

// Gives the RGBA bytes expected from an RGB picture by adding alpha 255 after every three bytes:
// 16, 32, 48 becomes 16, 32, 48, 255. The length must be a multiple of 3, or the last step reads
// past the end.
Bytes opaque(const Bytes& rgb) {
    Bytes rgba;
    for (std::size_t at = 0; at < rgb.size(); at += 3) {
        rgba.insert(rgba.end(), {rgb[at], rgb[at + 1], rgb[at + 2], 255});
    }
    return rgba;
}

// One file that must decode, with its expected result. The rgba field holds width * height * 4
// bytes, rows top to bottom.
struct Picture_case {
    std::string entry;
    Bytes file;
    int width;
    int height;
    Bytes rgba;
};

std::vector<Picture_case> picture_cases() {
    // One byte per pixel follows the text header; on decoding, the grey value is repeated in red,
    // green and blue, and alpha becomes 255.
    Bytes grey_map = bytes_of("P5\n2 1\n255\n");
    grey_map.insert(grey_map.end(), {0x10, 0xF0});
    return {
        {"rgb24.png", Png_writer::make(3, 2, colour_type_rgb, rgb_pixels), 3, 2,
         opaque(rgb_pixels)},
        {"rgba32.png", Png_writer::make(3, 2, colour_type_rgba, rgba_pixels), 3, 2, rgba_pixels},
        {"grey.pgm", grey_map, 2, 1, {0x10, 0x10, 0x10, 255, 0xF0, 0xF0, 0xF0, 255}},
    };
}

// Fills the caller's archive and returns that same object, so the reference is valid only as long
// as the archive passed in.
zip_file& pack_of(zip_file& archive, const std::vector<Zip_entry>& entries) {
    archive.load(make_zip(entries));
    return archive;
}

TEST(Picture_loader, pictures_decode_to_eight_bit_rgba) {
    std::vector<Zip_entry> entries;
    for (const Picture_case& picture : picture_cases()) {
        entries.push_back({picture.entry, picture.file});
    }
    zip_file archive;
    pack_of(archive, entries);
    for (const Picture_case& picture : picture_cases()) {
        SCOPED_TRACE(picture.entry);
        Picture out;
        ASSERT_TRUE(load_picture(archive, picture.entry, out));
        EXPECT_EQ(out.width, picture.width);
        EXPECT_EQ(out.height, picture.height);
        EXPECT_EQ(out.rgba, picture.rgba);
    }
}

TEST(Picture_loader, name_is_matched_without_regard_to_case) {
    zip_file archive;
    pack_of(archive,
            {{"pictures/Button.png", Png_writer::make(3, 2, colour_type_rgb, rgb_pixels)}});
    Picture out;
    ASSERT_TRUE(load_picture(archive, "PICTURES/BUTTON.PNG", out));
    EXPECT_EQ(out.rgba, opaque(rgb_pixels));
}

TEST(Picture_loader, bytes_left_unread_by_an_earlier_caller_do_not_spoil_the_picture) {
    zip_file archive;
    pack_of(archive, {{"About.txt", bytes_of("about")},
                      {"rgb24.png", Png_writer::make(3, 2, colour_type_rgb, rgb_pixels)}});
    char first = 0;
    // Takes only the "a" of "about", leaving "bout" unread in the stream that the next load uses.
    archive.open("About.txt").get(first);
    Picture out;
    ASSERT_TRUE(load_picture(archive, "rgb24.png", out));
    EXPECT_EQ(out.rgba, opaque(rgb_pixels));
}

TEST(Picture_loader, missing_picture_is_not_found_and_changes_nothing) {
    zip_file archive;
    pack_of(archive, {{"About.txt", bytes_of("about")}});
    Picture out;
    // 7 is a marker: a default or zeroed width could not show that a failed load left the output
    // alone.
    out.width = 7;
    EXPECT_EQ(error_of([&] { load_picture(archive, "missing.png", out); }), "not found");
    EXPECT_EQ(out.width, 7);
    EXPECT_TRUE(out.rgba.empty());
    // The shared stream got nothing.
    EXPECT_EQ(drain(archive.open("About.txt")), "about");
}

// The picture with its first chunk after the header (IHDR, 8 + 25 bytes) claiming 2 GB.
Bytes claiming_chunk(Bytes png) {
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4.
    // The next chunk's length starts at byte 33, high byte first, so changing its top two bytes is
    // enough to make it huge.
    const std::size_t length_at = 8 + 25;
    png[length_at] = 0x82;
    png[length_at + 1] = 0x74;
    return png;
}

TEST(Picture_loader, undecodable_bytes_fail_the_load) {
    const Bytes png = Png_writer::make(3, 2, colour_type_rgb, rgb_pixels);
    // Kept apart from the packed entries because About.txt is added to those only, and the loop
    // must expect failure from pictures alone. The cut PNG ends at byte 40, inside the type name
    // of its second chunk.
    const std::vector<Zip_entry> pictures = {
        {"text.png", bytes_of("this is not a picture")},
        {"empty.png", {}},
        {"cut.png", Bytes(png.begin(), png.begin() + 40)},
        // Found by fuzzing: headers without a size decoded to a picture of no pixels.
        {"no-size.pgm", bytes_of("P5`%")},
        {"zero-size.pgm", bytes_of("P5\n0 0\n255\n")},
        // Found by fuzzing: numbers of ten digits overflowed stb_image's sum of them.
        {"long-width.pgm", bytes_of("P5 1234567890 1\n255\nx")},
        {"long-value.ppm", bytes_of("P6\n# comment\n1 1\n25555555555\nxyz")},
        {"no-space.pgm", bytes_of("P55555555555555555555555555555555555555555555555555\x82")},
        // Found by fuzzing: a chunk claiming two gigabytes had stb_image reserve them.
        {"claims.png", claiming_chunk(png)},
        // Found by fuzzing: 16-bit samples of a short picture were read past its end.
        {"sixteen-bits.pgm", bytes_of("P555 955  9559")},
        {"short.pgm", bytes_of("P5\n3 2\n255\nabcde")},
    };
    std::vector<Zip_entry> entries = pictures;
    entries.push_back({"About.txt", bytes_of("about")});
    zip_file archive;
    pack_of(archive, entries);
    for (const Zip_entry& picture : pictures) {
        const std::string& name = picture.name;
        SCOPED_TRACE(name);
        Picture out;
        out.width = 7;
        EXPECT_FALSE(load_picture(archive, name, out));
        EXPECT_EQ(out.width, 7);
        EXPECT_TRUE(out.rgba.empty());
    }
    // Each load read its own entry to the end.
    EXPECT_EQ(drain(archive.open("About.txt")), "about");
}

// An uncompressed truecolour TGA header that claims width x height pixels and holds none.
Bytes tga_header(uint16_t width, uint16_t height) {
    constexpr std::size_t header_size = 18;
    constexpr std::size_t image_type = 2;
    constexpr std::size_t width_at = 12;
    constexpr std::size_t height_at = 14;
    constexpr std::size_t bits_at = 16;
    Bytes tga(header_size, 0);
    tga[image_type] = 2;
    // TGA stores sizes low byte first: 14648 is 0x3938, written as 0x38, 0x39.
    tga[width_at] = static_cast<uint8_t>(width & 0xFF);
    tga[width_at + 1] = static_cast<uint8_t>(width >> 8);
    tga[height_at] = static_cast<uint8_t>(height & 0xFF);
    tga[height_at + 1] = static_cast<uint8_t>(height >> 8);
    tga[bits_at] = 24;
    return tga;
}

TEST(Picture_loader, picture_claiming_a_side_above_the_limit_is_refused_undecoded) {
    constexpr uint32_t side = max_picture_side;
    // One buffer serves all three PNGs: the writer takes only width * height * 3 bytes from its
    // start, and the widest needs side + 1 pixels.
    const Bytes row(std::size_t{side + 1} * 3, 7);
    const std::vector<Zip_entry> entries = {
        // Found by fuzzing: a few bytes that claim 14648 x 32768 pixels kept the decoder busy
        // for minutes on a 1.4 GB picture.
        {"huge.tga", tga_header(14648, 32768)},
        {"wide.png", Png_writer::make(side + 1, 1, colour_type_rgb, row)},
        {"high.png", Png_writer::make(1, side + 1, colour_type_rgb, row)},
        {"widest.png", Png_writer::make(side, 1, colour_type_rgb, row)},
    };
    zip_file archive;
    pack_of(archive, entries);
    for (const char* name : {"huge.tga", "wide.png", "high.png"}) {
        SCOPED_TRACE(name);
        Picture out;
        out.width = 7;
        EXPECT_FALSE(load_picture(archive, name, out));
        EXPECT_EQ(out.width, 7);
        EXPECT_TRUE(out.rgba.empty());
    }
    // A side of exactly the limit must still load, so the limit itself is allowed and refusal
    // starts one pixel above it.
    Picture widest;
    ASSERT_TRUE(load_picture(archive, "widest.png", widest));
    EXPECT_EQ(widest.width, max_picture_side);
    EXPECT_EQ(widest.height, 1);
}

TEST(Picture_loader, damaged_entry_cannot_be_read) {
    const std::string name = "big.png";
    // The content need not be a picture, as the expected error comes from reading the entry,
    // before any decoding.
    Bytes zip = make_zip({{name, bytes_of(std::string(3000, 'p'))}});
    constexpr std::size_t local_header_size = 30;
    // The entry's data follow the 30-byte local header and the name, when there is no extra field,
    // so this inverts the third and fourth data bytes. The headers stay intact and the entry can
    // still be found.
    zip[local_header_size + name.size() + 2] ^= 0xFF;
    zip[local_header_size + name.size() + 3] ^= 0xFF;
    zip_file archive;
    archive.load(zip);
    Picture out;
    EXPECT_EQ(error_of([&] { load_picture(archive, name, out); }), "file couldn't be read");
}

}  // namespace
