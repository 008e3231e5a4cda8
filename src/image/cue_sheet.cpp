#include "image/cue_sheet.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>
#include <system_error>

#include "image/paths.h"
#include "image/sector_geometry.h"

namespace {

// Commands that can start a line of a cue sheet, CD-TEXT ones included.
constexpr std::string_view cue_commands[] = {
    "FILE",       "TRACK",     "INDEX",    "REM",       "TITLE",   "PERFORMER",
    "SONGWRITER", "COMPOSER",  "ARRANGER", "MESSAGE",   "DISC_ID", "GENRE",
    "TOC_INFO1",  "TOC_INFO2", "UPC_EAN",  "SIZE_INFO", "CATALOG", "FLAGS",
    "PREGAP",     "POSTGAP",   "ISRC",     "CDTEXTFILE"};

constexpr std::string_view data_track_mode = "MODE2/2352";
constexpr std::string_view audio_track_mode = "AUDIO";
// The index whose time is where a track starts; 00 marks its pregap.
constexpr uint64_t start_index = 1;

using cd_time::frames_per_second;
using cd_time::seconds_per_minute;
// Far more digits than any time on a disc needs, few enough that the sums cannot overflow.
constexpr std::size_t max_number_digits = 12;

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool is_cue_command(std::string_view word) {
    const std::string command = upper(word);
    return std::any_of(std::begin(cue_commands), std::end(cue_commands),
                       [&](std::string_view known) { return command == known; });
}

std::string_view without_byte_order_mark(std::string_view text) {
    return text.starts_with(cue_byte_order_mark) ? text.substr(cue_byte_order_mark.size()) : text;
}

// Space, tab and the CR of CR LF line ends separate words.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits only; none when empty or longer than any time on a disc needs.
std::optional<uint64_t> number_of(std::string_view digits) {
    if (digits.empty() || digits.size() > max_number_digits ||
        !std::all_of(digits.begin(), digits.end(), is_digit)) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char digit : digits) {
        value = value * 10 + static_cast<uint64_t>(digit - '0');
    }
    return value;
}

// Reads one line of a sheet from left to right.
class Line_reader {
  public:
    explicit Line_reader(std::string_view line) : line_(line) {}

    // The next word. One that opens with a quote runs to its closing quote, spaces included,
    // and loses the quotes; a quote after a backslash closes it only when no later one does.
    // Without a closing quote on the line, or when the run of non-blank characters is longer,
    // the word is that run as written.
    std::string word() {
        skip_blanks();
        std::size_t bare_end = at_;
        while (bare_end < line_.size() && !is_blank(line_[bare_end])) {
            ++bare_end;
        }
        std::size_t quoted_end = std::string_view::npos;  // one past the closing quote
        if (at_ < line_.size() && (line_[at_] == '"' || line_[at_] == '\'')) {
            const char quote = line_[at_];
            for (std::size_t q = at_ + 1; q < line_.size(); ++q) {
                if (line_[q] == quote) {
                    quoted_end = q + 1;
                    if (line_[q - 1] != '\\') {
                        break;
                    }
                }
            }
        }
        std::string word;
        word_begin_ = at_;
        if (quoted_end != std::string_view::npos && quoted_end >= bare_end) {
            word = line_.substr(at_ + 1, quoted_end - at_ - 2);
            at_ = quoted_end;
        } else {
            word = line_.substr(at_, bare_end - at_);
            at_ = bare_end;
        }
        return word;
    }

    // Where the last word lay in the line, as written (its quotes included).
    std::size_t word_begin() const { return word_begin_; }
    std::size_t word_end() const { return at_; }

    // A track or index number; the word after it may follow without a blank.
    std::optional<uint64_t> number() {
        skip_blanks();
        const std::size_t start = at_;
        while (at_ < line_.size() && is_digit(line_[at_])) {
            ++at_;
        }
        return number_of(line_.substr(start, at_ - start));
    }

    // mm:ss:ff in frames (75 a second), or a bare count of frames; blanks around the colons
    // are allowed, anything after the time is not looked at.
    std::optional<uint64_t> frames() {
        std::optional<uint64_t> parts[3];
        std::size_t count = 0;
        while (count < 3) {
            parts[count++] = number();
            skip_blanks();
            if (at_ == line_.size() || line_[at_] != ':') {
                break;
            }
            ++at_;
        }
        if (count == 1 && parts[0]) {
            return parts[0];
        }
        if (count != 3 || !parts[0] || !parts[1] || !parts[2]) {
            return std::nullopt;
        }
        return (*parts[0] * seconds_per_minute + *parts[1]) * frames_per_second + *parts[2];
    }

  private:
    void skip_blanks() {
        while (at_ < line_.size() && is_blank(line_[at_])) {
            ++at_;
        }
    }

    std::string_view line_;
    std::size_t at_ = 0;
    std::size_t word_begin_ = 0;
};

// Calls each(line, offset of the line in text) for every line of a sheet, the byte order mark
// passed over.
template <class Each>
void for_each_line(const std::string& text, Each each) {
    const std::string_view whole = text;
    std::size_t at = whole.size() - without_byte_order_mark(whole).size();
    while (at < whole.size()) {
        const std::size_t end = std::min(whole.find('\n', at), whole.size());
        each(Line_reader(whole.substr(at, end - at)), at);
        at = end + 1;
    }
}

Cue_track::Kind kind_of(std::string_view mode) {
    const std::string name = upper(mode);
    if (name == data_track_mode) {
        return Cue_track::Kind::mode2_raw;
    }
    if (name == audio_track_mode) {
        return Cue_track::Kind::audio;
    }
    return Cue_track::Kind::other;
}

// "/", ".", "..", "dir/" and the like name a folder, never a track's file.
bool names_a_folder(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

}  // namespace

bool looks_like_cue_sheet(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    std::istringstream lines{std::string(without_byte_order_mark(text))};
    std::string line;
    bool any_file = false;
    bool any_track = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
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
    std::vector<Cue_track> tracks;
    std::string file;              // the FILE named last
    bool track_has_start = false;  // whether the last track has had its INDEX 01
    for_each_line(text, [&](Line_reader line, std::size_t) {
        const std::string command = upper(line.word());
        if (command == "FILE") {
            file = line.word();
            // A FILE between TRACK and its INDEX 01 holds that track (its pregap is in the file
            // before).
            if (!tracks.empty() && !track_has_start) {
                tracks.back().file = file;
            }
        } else if (command == "TRACK") {
            line.number();  // tracks count in sheet order, whatever their numbers say
            tracks.push_back({kind_of(line.word()), file, 0});
            track_has_start = false;
        } else if (command == "INDEX" && !tracks.empty() && line.number() == start_index) {
            if (const auto start = line.frames()) {
                tracks.back().start_frame = *start;
                track_has_start = true;
            }
        }
        // Everything else (REM, FLAGS, PREGAP, CATALOG, CD-TEXT) says nothing about where a
        // track's sectors lie.
    });
    if (tracks.empty()) {
        return std::nullopt;
    }
    for (auto& track : tracks) {
        if (names_a_folder(track.file)) {
            track.file.clear();
        }
    }
    return tracks;
}

std::vector<Cue_file_command> cue_file_commands(const std::string& text) {
    std::vector<Cue_file_command> commands;
    for_each_line(text, [&](Line_reader line, std::size_t offset) {
        if (upper(line.word()) != "FILE") {
            return;
        }
        Cue_file_command command;
        command.name = line.word();
        command.name_begin = offset + line.word_begin();
        command.name_end = offset + line.word_end();
        if (command.name_end > command.name_begin) {
            commands.push_back(std::move(command));
        }
    });
    return commands;
}

namespace {

// Whether path names something that is not a folder (a folder is never a track's file).
bool names_no_folder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

// name in folder: the exact name, else the one entry there whose name matches ignoring letter
// case (sheets written on Windows often differ from the file in letter case only); a folder
// counts as none.
std::optional<std::filesystem::path> find_in_folder(const std::filesystem::path& folder,
                                                    const std::filesystem::path& name) {
    const std::filesystem::path exact = name.is_absolute() ? name : folder / name;
    std::error_code error;
    if (names_no_folder(exact)) {
        return exact;
    }
    // A sheet picked by its bare name lies in the working directory: no folder part.
    const std::filesystem::path where = exact.parent_path();
    const std::string wanted = upper(path_to_utf8(exact.filename()));
    std::optional<std::filesystem::path> found;
    for (auto it = std::filesystem::directory_iterator(where.empty() ? "." : where, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (upper(path_to_utf8(it->path().filename())) == wanted && names_no_folder(it->path())) {
            if (found) {
                return std::nullopt;
            }
            found = where / it->path().filename();
        }
    }
    return found;
}

}  // namespace

std::optional<std::filesystem::path> find_cue_file(const std::filesystem::path& folder,
                                                   const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (auto found = find_in_folder(folder, path_from_utf8(name))) {
        return found;
    }
    // A sheet written on Windows ("tracks\\x.bin") read where the backslash is no separator.
    std::string forward = name;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    if (forward != name) {
        if (auto found = find_in_folder(folder, path_from_utf8(forward))) {
            return found;
        }
    }
    // A sheet that names a place of another machine ("C:\\Games\\x.bin", "/home/a/x.bin", or
    // a folder that is not there): the file moved with the sheet, beside it.
    const std::string last = forward.substr(forward.find_last_of('/') + 1);
    if (last.empty() || last == "." || last == ".." || last == forward) {
        return std::nullopt;
    }
    return find_in_folder(folder, path_from_utf8(last));
}
