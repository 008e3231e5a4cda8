#include "image/cue_sheet.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "image/letter_case.h"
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

bool is_cue_command(std::string_view word) {
    const std::string command = upper_case(word);
    return std::any_of(std::begin(cue_commands), std::end(cue_commands),
                       [&](std::string_view known) { return command == known; });
}

std::string_view without_byte_order_mark(std::string_view text) {
    return text.starts_with(cue_byte_order_mark) ? text.substr(cue_byte_order_mark.size()) : text;
}

// Space, tab and the CR of CR LF line ends separate words, as in libcue's scanner; anything
// else, a vertical tab or a form feed too, is part of a word.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A sheet saved as UTF-16 starts with one of these.
constexpr std::string_view utf16_little_endian_mark = "\xFF\xFE";
constexpr std::string_view utf16_big_endian_mark = "\xFE\xFF";

void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 code units (after the mark) as UTF-8; none when they are not well formed.
std::optional<std::string> utf16_as_utf8(std::string_view units, bool little_endian) {
    if (units.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<uint8_t>(units[2 * i]);
        const auto second = static_cast<uint8_t>(units[2 * i + 1]);
        return little_endian ? uint32_t(first | (second << 8)) : uint32_t((first << 8) | second);
    };
    std::string text;
    const std::size_t count = units.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            const uint32_t low = i + 1 < count ? unit(i + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return std::nullopt;
        }
        append_utf8(text, code);
    }
    return text;
}

// UTF-8 text (as cue_sheet_text made it, names added) as UTF-16 code units; a byte that starts
// no sequence becomes U+FFFD.
std::string utf8_as_utf16(std::string_view text, bool little_endian) {
    std::string units;
    const auto put = [&](uint32_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        units += little_endian ? low : high;
        units += little_endian ? high : low;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        bool whole = at + length <= text.size() && (lead < 0x80 || lead >= 0xC0);
        for (std::size_t i = 1; whole && i < length; ++i) {
            const auto next = static_cast<uint8_t>(text[at + i]);
            whole = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!whole) {
            put(0xFFFD);
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
        at += length;
    }
    return units;
}

// The sheet's text without its UTF-8 byte order mark, and calls visit(line, offset in text)
// for each line (without its LF).
template <class Visit>
void each_line(std::string_view text, Visit visit) {
    const std::size_t start = text.size() - without_byte_order_mark(text).size();
    for (std::size_t at = start; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        visit(text.substr(at, end - at), at);
        if (end == text.size()) {
            break;
        }
        at = end + 1;
    }
}

// The line's first word: its command when it has one.
std::string_view first_word(std::string_view line) {
    std::size_t begin = 0;
    while (begin < line.size() && is_blank(line[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < line.size() && !is_blank(line[end])) {
        ++end;
    }
    return line.substr(begin, end - begin);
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

    // Where the last word lay in the line, its quotes included.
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

// A FILE command's name: where it lies in the sheet's text, quotes included, and as read.
struct File_name_place {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string name;
};

std::vector<File_name_place> file_name_places(std::string_view text) {
    std::vector<File_name_place> places;
    each_line(text, [&](std::string_view line, std::size_t offset) {
        Line_reader reader(line);
        if (upper_case(reader.word()) != "FILE") {
            return;
        }
        std::string name = reader.word();
        if (!name.empty()) {
            places.push_back(
                {offset + reader.word_begin(), offset + reader.word_end(), std::move(name)});
        }
    });
    return places;
}

Cue_track::Kind kind_of(std::string_view mode) {
    const std::string name = upper_case(mode);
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

std::string cue_sheet_text(const std::string& bytes) {
    const std::string_view all(bytes);
    for (const bool little_endian : {true, false}) {
        const std::string_view mark =
            little_endian ? utf16_little_endian_mark : utf16_big_endian_mark;
        if (all.starts_with(mark)) {
            return utf16_as_utf8(all.substr(mark.size()), little_endian).value_or(bytes);
        }
    }
    return bytes;
}

bool looks_like_cue_sheet(const std::string& bytes) {
    const std::string text = cue_sheet_text(bytes);
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    bool commands_only = true;
    bool any_file = false;
    bool any_track = false;
    each_line(text, [&](std::string_view line, std::size_t) {
        const std::string command = upper_case(first_word(line));
        commands_only = commands_only && (command.empty() || is_cue_command(command));
        any_file = any_file || command == "FILE";
        any_track = any_track || command == "TRACK";
    });
    return commands_only && any_file && any_track;
}

std::optional<std::size_t> first_line_not_a_command(const std::string& bytes) {
    std::optional<std::size_t> found;
    std::size_t number = 0;
    each_line(cue_sheet_text(bytes), [&](std::string_view line, std::size_t) {
        ++number;
        const std::string_view command = first_word(line);
        const bool command_line = line.find('\0') == std::string_view::npos &&
                                  (command.empty() || is_cue_command(command));
        if (!found && !command_line) {
            found = number;
        }
    });
    return found;
}

std::vector<std::string> cue_file_names(const std::string& bytes) {
    std::vector<std::string> names;
    for (File_name_place& place : file_name_places(cue_sheet_text(bytes))) {
        names.push_back(std::move(place.name));
    }
    return names;
}

std::string cue_sheet_with_file_names(const std::string& bytes,
                                      const std::vector<std::string>& names) {
    const std::string text = cue_sheet_text(bytes);
    std::string renamed;
    std::size_t copied = 0;
    const std::vector<File_name_place> places = file_name_places(text);
    for (std::size_t i = 0; i < places.size() && i < names.size(); ++i) {
        renamed += text.substr(copied, places[i].begin - copied);
        renamed += "\"" + names[i] + "\"";
        copied = places[i].end;
    }
    renamed += text.substr(copied);
    if (text == bytes) {
        return renamed;
    }
    // The sheet came as UTF-16: it goes back as such, with the mark it had.
    const bool little_endian = std::string_view(bytes).starts_with(utf16_little_endian_mark);
    return std::string(little_endian ? utf16_little_endian_mark : utf16_big_endian_mark) +
           utf8_as_utf16(renamed, little_endian);
}

std::optional<std::vector<Cue_track>> parse_cue_sheet(const std::string& bytes) {
    const std::string text = cue_sheet_text(bytes);
    std::vector<Cue_track> tracks;
    std::string file;              // the FILE named last
    bool track_has_start = false;  // whether the last track has had its INDEX 01
    each_line(text, [&](std::string_view text_line, std::size_t) {
        Line_reader line(text_line);
        const std::string command = upper_case(line.word());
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
    const std::string wanted = upper_case(path_to_utf8(exact.filename()));
    std::optional<std::filesystem::path> found;
    for (auto it = std::filesystem::directory_iterator(where.empty() ? "." : where, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (upper_case(path_to_utf8(it->path().filename())) == wanted &&
            names_no_folder(it->path())) {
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
    if (names_a_folder(forward) || last == forward) {
        return std::nullopt;
    }
    return find_in_folder(folder, path_from_utf8(last));
}
