// The tracks of a cue sheet, read with libcue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Cue_track {
    enum class Kind { audio, mode2_raw, other };
    Kind kind = Kind::other;
    std::string file;          // the FILE as written in the sheet
    uint64_t start_frame = 0;  // INDEX 01 within that file, in sectors
};

// Whether text looks like a cue sheet at all: cue commands, no binary bytes.
bool looks_like_cue_sheet(const std::string& text);

// The tracks in sheet order; none when libcue cannot parse the text.
std::optional<std::vector<Cue_track>> parse_cue_sheet(const std::string& text);

// The file a sheet in folder names: the exact name, else the one entry of folder whose name
// matches it ignoring letter case; none when neither exists.
std::optional<std::filesystem::path> find_cue_file(const std::filesystem::path& folder,
                                                   const std::string& name);
