// The tracks of a cue sheet: which file holds each track and where in it the track starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-8's byte order mark, which some tools write before a sheet's first line.
inline constexpr std::string_view cue_byte_order_mark = "\xEF\xBB\xBF";

struct Cue_track {
    enum class Kind { audio, mode2_raw, other };
    Kind kind = Kind::other;
    std::string file;          // the FILE as written; empty when none, or when it names a folder
    uint64_t start_frame = 0;  // INDEX 01 within that file, in sectors; 0 without one
};

// Whether text looks like a cue sheet at all: cue commands, no binary bytes.
bool looks_like_cue_sheet(const std::string& text);

// The tracks in sheet order; none when the text holds no TRACK. Commands in any letter case,
// names quoted or bare, CR LF or LF line ends; a track's file is the FILE named last before its
// INDEX 01. Lines it does not know are passed over; it never writes to standard error.
std::optional<std::vector<Cue_track>> parse_cue_sheet(const std::string& text);

// A FILE command of a sheet: the name it gives and where that name lies in the text, quotes
// included, so that a new sheet can name other files and keep every other byte.
struct Cue_file_command {
    std::string name;
    std::size_t name_begin = 0;
    std::size_t name_end = 0;
};

// The FILE commands in sheet order, their names read as parse_cue_sheet reads them.
std::vector<Cue_file_command> cue_file_commands(const std::string& text);

// The file a sheet in folder names: the exact name, else the one entry of its folder whose name
// matches it ignoring letter case; else, for a name written on another machine, the same with
// backslashes read as separators ("tracks\\x.bin"), and then its last part beside the sheet
// (for "C:\\Games\\x.bin", "/home/a/x.bin", "discs\\x.bin": x.bin in folder); none when none
// of these exists. The page finds a FILE among the files chosen with the sheet the same way.
std::optional<std::filesystem::path> find_cue_file(const std::filesystem::path& folder,
                                                   const std::string& name);
