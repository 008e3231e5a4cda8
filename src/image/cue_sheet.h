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

// A sheet's bytes as UTF-8 text: a sheet saved as UTF-16 (with its byte order mark, either
// order) is converted; any other bytes are returned as they are.
std::string cue_sheet_text(const std::string& bytes);

// Whether bytes look like a cue sheet at all: cue commands (a FILE and a TRACK among them), no
// binary bytes.
bool looks_like_cue_sheet(const std::string& bytes);

// The number of the first line (from 1, every line counted) that holds something other than a
// cue command, as a sheet that cannot be read is told; none when every line is blank or one.
std::optional<std::size_t> first_line_not_a_command(const std::string& bytes);

// The tracks in sheet order; none when the text holds no TRACK. Commands in any letter case,
// names quoted or bare, CR LF or LF line ends, UTF-8 or UTF-16 text; words are separated by
// space, tab and CR as libcue separates them (a vertical tab or form feed is part of a bare
// name). A track's file is the FILE named last before its INDEX 01. Lines it does not know are
// passed over; it never writes to standard error.
std::optional<std::vector<Cue_track>> parse_cue_sheet(const std::string& bytes);

// The names of the sheet's FILE commands in order, as parse_cue_sheet reads them; empty ones
// left out.
std::vector<std::string> cue_file_names(const std::string& bytes);

// The sheet with the name of each of those FILE commands replaced by names[i], in quotes, and
// nothing else changed: in the sheet's own encoding (UTF-16 sheets stay UTF-16, with their byte
// order mark).
std::string cue_sheet_with_file_names(const std::string& bytes,
                                      const std::vector<std::string>& names);

// The file a sheet in folder names: the exact name, else the one entry of its folder whose name
// matches it ignoring letter case; else, for a name written on another machine, the same with
// backslashes read as separators ("tracks\\x.bin"), and then its last part beside the sheet
// (for "C:\\Games\\x.bin", "/home/a/x.bin", "discs\\x.bin": x.bin in folder); none when none
// of these exists. The page finds a FILE among the files chosen with the sheet the same way.
std::optional<std::filesystem::path> find_cue_file(const std::filesystem::path& folder,
                                                   const std::string& name);
