#include "image/cue_sheet.h"

#include <libcue.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <system_error>

#include "image/paths.h"

namespace {

// Commands that can start a line of a cue sheet.
constexpr const char* cue_commands[] = {"FILE",      "TRACK",      "INDEX",     "REM",   "TITLE",
                                        "PERFORMER", "SONGWRITER", "CATALOG",   "FLAGS", "PREGAP",
                                        "POSTGAP",   "ISRC",       "CDTEXTFILE"};

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool is_cue_command(const std::string& word) {
    const std::string command = upper(word);
    return std::any_of(std::begin(cue_commands), std::end(cue_commands),
                       [&](const char* known) { return command == known; });
}

Cue_track::Kind kind_of(enum TrackMode mode) {
    switch (mode) {
        case MODE_AUDIO:
            return Cue_track::Kind::audio;
        case MODE_MODE2_RAW:
            return Cue_track::Kind::mode2_raw;
        default:
            return Cue_track::Kind::other;
    }
}

struct Cd_deleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

}  // namespace

bool looks_like_cue_sheet(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    bool any_file = false;
    bool any_track = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        // A byte-order mark before the first command is common in sheets saved on Windows.
        if (word.rfind("\xEF\xBB\xBF", 0) == 0) {
            word.erase(0, 3);
        }
        if (!is_cue_command(word)) {
            return false;
        }
        any_file = any_file || upper(word) == "FILE";
        any_track = any_track || upper(word) == "TRACK";
    }
    return any_file && any_track;
}

std::optional<std::vector<Cue_track>> parse_cue_sheet(const std::string& text) {
    std::string sheet = text;
    if (sheet.rfind("\xEF\xBB\xBF", 0) == 0) {
        sheet.erase(0, 3);
    }
    const std::unique_ptr<Cd, Cd_deleter> cd(cue_parse_string(sheet.c_str()));
    if (!cd) {
        return std::nullopt;
    }
    std::vector<Cue_track> tracks;
    const int count = cd_get_ntrack(cd.get());
    // libcue numbers its tracks from 1.
    for (int number = 1; number <= count; ++number) {
        const Track* track = cd_get_track(cd.get(), number);
        if (!track) {
            continue;
        }
        const char* file = track_get_filename(track);
        const long start = track_get_start(track);
        tracks.push_back({kind_of(track_get_mode(track)), file ? file : "",
                          static_cast<uint64_t>(std::max(start, 0L))});
    }
    return tracks;
}

std::optional<std::filesystem::path> find_cue_file(const std::filesystem::path& folder,
                                                   const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path named = path_from_utf8(name);
    const std::filesystem::path exact = named.is_absolute() ? named : folder / named;
    std::error_code error;
    if (std::filesystem::exists(exact, error)) {
        return exact;
    }
    // Sheets written on Windows often differ from the file in letter case only.
    // A sheet picked by its bare name lies in the working directory: no folder part.
    const std::filesystem::path where = exact.parent_path();
    const std::string wanted = upper(path_to_utf8(exact.filename()));
    std::optional<std::filesystem::path> found;
    for (auto it = std::filesystem::directory_iterator(where.empty() ? "." : where, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (upper(path_to_utf8(it->path().filename())) == wanted) {
            if (found) {
                return std::nullopt;
            }
            found = where / it->path().filename();
        }
    }
    return found;
}
