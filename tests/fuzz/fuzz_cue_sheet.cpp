// The cue-sheet reader on arbitrary text: recognising a sheet, parsing it, and resolving a pick
// that holds it. A sheet is either refused with a message or gives tracks. Every sheet that
// libcue reads without a complaint must give both readers the same data track, but for the
// differences kept on purpose (the table in tests/image/cue_reader_test.cpp says why).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/cue_sheet.h"
#include "image/image_source.h"
#include "image/paths.h"
#include "reference/libcue_reference.h"
#include "support/fuzz_support.h"

namespace {

// libcue keeps a track's name in a buffer of 1024 bytes and has room for 99 tracks.
constexpr std::size_t libcue_name_limit = 1022;
constexpr int libcue_track_limit = 99;
// libcue sums times in an int.
constexpr uint64_t libcue_frame_limit = uint64_t{1} << 31;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool names_a_folder(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

// Whether the sheet holds something where the readers differ on purpose.
bool differs_on_purpose(const std::string& text,
                        const std::optional<cue_reference::Data_track>& libcues) {
    if (libcues && (names_a_folder(libcues->file) || libcues->file.size() >= libcue_name_limit)) {
        return true;
    }
    int tracks = 0;
    bool awaiting_start = false;      // a TRACK without its INDEX 01 yet
    bool file_for_next = false;       // a FILE since the last TRACK, after its INDEX 01
    bool last_file_in_track = false;  // the FILE named last came between a TRACK and INDEX 01
    int digits_in_a_row = 0;
    for (const char c : text) {
        digits_in_a_row = (c >= '0' && c <= '9') ? digits_in_a_row + 1 : 0;
        // libcue's atoi wraps numbers that an int cannot hold.
        if (digits_in_a_row >= 10) {
            return true;
        }
    }
    for (const auto& line : lines_of(text)) {
        // libcue's quoted names may run over several lines; ours end with theirs.
        if (std::count(line.begin(), line.end(), '"') % 2 != 0 ||
            std::count(line.begin(), line.end(), '\'') % 2 != 0) {
            return true;
        }
        std::istringstream words(line);
        std::string command;
        std::string number;
        words >> command >> number;
        if (command == "TRACK") {
            // libcue gives this track the file named before the last in-track FILE.
            if (!file_for_next && last_file_in_track) {
                return true;
            }
            awaiting_start = true;
            file_for_next = false;
            if (++tracks > libcue_track_limit) {
                return true;
            }
        } else if (command == "INDEX" && std::atoi(number.c_str()) == 1) {
            awaiting_start = false;
        } else if (command == "FILE") {
            last_file_in_track = awaiting_start && tracks > 0;
            file_for_next = !last_file_in_track;
        }
    }
    return false;
}

void compare_with_libcue(const std::string& text) {
    const auto reading = cue_reference::read_with_libcue(text);
    if (!reading.complaints.empty()) {
        return;
    }
    const auto libcues = cue_reference::data_track_of(reading.tracks);
    const auto ours = cue_reference::data_track_of(parse_cue_sheet(text));
    if (differs_on_purpose(text, libcues) || (ours && ours->start_frame >= libcue_frame_limit)) {
        return;
    }
    if (ours != libcues) {
        std::fprintf(stderr, "ours: %s\nlibcue: %s\n", cue_reference::describe(ours).c_str(),
                     cue_reference::describe(libcues).c_str());
    }
    fuzz::check(ours == libcues, "both readers pick the same data track");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));
    if (looks_like_cue_sheet(text)) {
        parse_cue_sheet(text);
        compare_with_libcue(text);
    }
    try {
        const Image_source source =
            resolve_image_source(fuzz::scratch_file("disc.cue", text).string());
        fuzz::check(!source.data_path.empty() &&
                        !std::filesystem::is_directory(path_from_utf8(source.data_path)),
                    "a resolved pick names a file as its data track");
    } catch (const std::exception& refused) {
        fuzz::check(*refused.what() != '\0', "a refused pick says why");
    }
    return 0;
}
