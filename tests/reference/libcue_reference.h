// libcue, kept as the reference that the project's cue reader is compared with: the tests and
// the cue_sheet fuzz target give both readers the same sheet and compare the data track each
// picks. Linux only, like libcue itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/cue_sheet.h"

namespace cue_reference {

// What a job would open: the file of the first MODE2/2352 track that names one, and the start.
struct Data_track {
    std::string file;
    uint64_t start_frame = 0;
    bool operator==(const Data_track&) const = default;
};

std::optional<Data_track> data_track_of(const std::optional<std::vector<Cue_track>>& tracks);

struct Reading {
    std::optional<std::vector<Cue_track>> tracks;  // none when libcue refused the sheet
    std::string complaints;                        // what libcue printed to standard error
};

// The sheet read by libcue. Its messages are caught rather than printed: a sheet it complained
// about is one it read with guesses.
Reading read_with_libcue(const std::string& text);

// "none" or "FILE @ START" for messages.
std::string describe(const std::optional<Data_track>& track);

}  // namespace cue_reference
