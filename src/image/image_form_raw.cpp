// Raw images: 2352-byte sectors (the game's own check) and 2448-byte sectors (2352 and 96
// subchannel bytes). The pick is the data track, written in place; a new image is a copy of
// it under any name.
#include <string_view>

#include "image/data_track_file.h"
#include "image/image_forms.h"
#include "image/paths.h"

namespace {

// Tells two sector layouts apart by looking for known bytes at the places each layout puts them.
// Both rows share the opening, reading and planning functions and differ in recognition, geometry
// and wording. As the pick is itself the data track, picked and data_path are the same path in
// both sources.
constexpr std::string_view raw_suffixes[] = {".bin", ".img"};

// The geometry decides where the text must lie, so the same text tells one layout from the other.
// A probe too short to reach it simply fails.
bool passes_check(const Pick_probe& probe, const Sector_geometry& geometry) {
    return probe.holds(check_text_offset(geometry),
                       std::string_view(disc_layout::check_text, disc_layout::check_size));
}

// The length is given because the pattern is raw bytes, not text with an end mark.
bool holds_sync(const Pick_probe& probe, uint64_t offset) {
    return probe.holds(offset,
                       std::string_view(reinterpret_cast<const char*>(raw_sector::sync_pattern),
                                        raw_sector::sync_size));
}

bool is_raw_2352(const Pick_probe& probe) {
    return passes_check(probe, raw_2352_geometry);
}

bool is_raw_2448(const Pick_probe& probe) {
    // The second sync must lie one stride on: at byte 2448, where an image with 2352-byte sectors
    // has the inside of its second sector. A file that ends before then does not match.
    return holds_sync(probe, 0) && holds_sync(probe, raw_2448_geometry.stride) &&
           passes_check(probe, raw_2448_geometry);
}

Image_source resolve_raw_2352(const Pick_probe& probe) {
    // The same helper serves picks that no form recognises, so both ways give an equal source.
    return raw_image_source(probe.picked);
}

Image_source resolve_raw_2448(const Pick_probe& probe) {
    return {&raw_2448_form, probe.picked, probe.picked, raw_2448_geometry};
}

std::string describe_raw_2352(const Image_source&, const Disc_file&) {
    return "raw 2352-byte sectors";
}

std::string describe_raw_2448(const Image_source&, const Disc_file&) {
    return "raw 2448-byte sectors";
}

std::string summary_raw_2352(const Image_source& source, const Disc_file&) {
    return "Raw image with 2352-byte sectors: data track " + data_track_file_name(source);
}

std::string summary_raw_2448(const Image_source& source, const Disc_file&) {
    return "Raw image with 2448-byte sectors: data track " + data_track_file_name(source);
}

New_image_plan plan_raw(const Image_source& source, const std::filesystem::path& new_image) {
    // The one copy is both NEW and the data track. There is no make function, hence no room needed
    // for it.
    return {{New_image_file::copy(new_image, path_from_utf8(source.data_path), true)}, nullptr, 0};
}

}  // namespace

// No companions are set, as a raw pick names no other file.
const Image_form raw_2352_form{.suffixes = raw_suffixes,
                               .recognises = is_raw_2352,
                               .resolve = resolve_raw_2352,
                               .describe = describe_raw_2352,
                               .summary = summary_raw_2352,
                               .read = read_data_track_file,
                               .open = open_data_track_file,
                               .plan_new_image = plan_raw};
// Tried after the 2352-byte row. The shared suffixes appear once in the pickers' list, because
// image_suffixes drops repeats.
const Image_form raw_2448_form{.suffixes = raw_suffixes,
                               .recognises = is_raw_2448,
                               .resolve = resolve_raw_2448,
                               .describe = describe_raw_2448,
                               .summary = summary_raw_2448,
                               .read = read_data_track_file,
                               .open = open_data_track_file,
                               .plan_new_image = plan_raw};
