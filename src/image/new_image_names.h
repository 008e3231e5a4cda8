// The names the outputs of a job take beside the pick, in one place: a new image's files, the
// name offered for a new image, and a patch's name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// "STEM (randomized).EXT" beside the pick: the name a front end offers for a new image, so that
// it keeps the pick's form.
std::filesystem::path default_new_image_path(const std::filesystem::path& pick);

// STEM.ppf beside the pick, where emulators look for a patch.
std::filesystem::path default_patch_path(const std::filesystem::path& pick);

// NEW without its suffix, in NEW's folder, with another ending: STEM + ending.
std::filesystem::path stem_with(const std::filesystem::path& new_image, std::string_view ending);

// The name of track number (from 1) of count in a new image: "STEM.bin" for one track,
// "STEM (Track NN).bin" for several.
std::string track_file_name(std::size_t number, std::size_t count,
                            const std::filesystem::path& new_image);

// Whether new_image ends in suffix (".cue"), in any letter case.
bool has_new_image_suffix(const std::filesystem::path& new_image, std::string_view suffix);

// Throws the suffix message (naming new_image as given) unless it ends in suffix.
void require_new_image_suffix(const std::filesystem::path& new_image, std::string_view suffix);
