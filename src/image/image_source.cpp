#include "image/image_source.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "image/cue_sheet.h"
#include "image/disc_file_on_disk.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/letter_case.h"
#include "image/paths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Enough of the file's start to hold every mark looked at below.
constexpr std::size_t probe_size = 64 * 1024;
// Cue and CloneCD control files are small; anything larger is no sheet.
constexpr std::size_t sheet_size_limit = 256 * 1024;

constexpr std::string_view ecm_magic{"ECM\0", 4};
constexpr std::string_view pbp_magic{"\0PBP", 4};
// The primary volume descriptor of a 2048-byte ISO image: sector 16, after its type byte.
constexpr uint64_t iso_identifier_offset = 16 * 2048 + 1;
constexpr std::string_view iso_identifier = "CD001";
constexpr char cue_extension[] = ".CUE";

struct Archive_mark {
    std::string_view magic;
    const char* kind;
};

constexpr std::array<Archive_mark, 7> archive_marks{{
    {{"PK\x03\x04", 4}, "zip"},
    {{"PK\x05\x06", 4}, "zip"},
    {{"7z\xBC\xAF\x27\x1C", 6}, "7z"},
    {{"\x1F\x8B", 2}, "gzip"},
    {{"\xFD"
      "7zXZ\0",
      6},
     "xz"},
    {{"BZh", 3}, "bzip2"},
    {{"Rar!\x1A\x07", 6}, "rar"},
}};

// The file's first bytes; the open message when it cannot be read or is no regular file (a
// folder, FIFO or device is refused by name before anything opens it: a FIFO would block).
Bytes read_start(const std::string& path, std::size_t limit) {
    const Disc_file_on_disk file(path, Open_mode::read);
    Bytes bytes(static_cast<std::size_t>(std::min<uint64_t>(file.size(), limit)));
    if (!file.read_at(0, bytes)) {
        throw std::runtime_error(cannot_open_message(path));
    }
    return bytes;
}

std::string read_sheet(const std::string& path) {
    const Bytes bytes = read_start(path, sheet_size_limit);
    return std::string(bytes.begin(), bytes.end());
}

// A track of a sheet in the same folder that names this file as audio.
bool is_audio_track(const std::string& picked) {
    const std::filesystem::path file = path_from_utf8(picked);
    const std::filesystem::path folder = file.parent_path();
    const std::string name = upper_case(path_to_utf8(file.filename()));
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(
             folder.empty() ? std::filesystem::path(".") : folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (upper_case(path_to_utf8(it->path().extension())) != cue_extension ||
            !it->is_regular_file(ignored) || it->file_size(ignored) > sheet_size_limit) {
            continue;
        }
        std::string text;
        try {
            text = read_sheet(path_to_utf8(it->path()));
        } catch (const std::runtime_error&) {
            continue;
        }
        const auto tracks = looks_like_cue_sheet(text) ? parse_cue_sheet(text) : std::nullopt;
        if (!tracks) {
            continue;
        }
        for (const auto& track : *tracks) {
            if (track.kind == Cue_track::Kind::audio &&
                upper_case(path_to_utf8(path_from_utf8(track.file).filename())) == name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Image_source raw_image_source(const std::string& path) {
    return {&raw_2352_form, path, path, raw_2352_geometry};
}

Image_source resolve_image_source(const std::string& picked) {
    return resolve_image_source(picked, image_forms());
}

Image_source resolve_image_source(const std::string& picked,
                                  std::span<const Image_form* const> forms) {
    Pick_probe probe{picked, read_start(picked, probe_size), false};
    probe.whole = probe.start.size() < probe_size;
    // A sheet with long comments can fill the probe: text is read whole, up to a sheet's limit.
    if (!probe.whole && std::find(probe.start.begin(), probe.start.end(), 0) == probe.start.end()) {
        Bytes sheet = read_start(picked, sheet_size_limit);
        if (sheet.size() < sheet_size_limit) {
            probe.start = std::move(sheet);
            probe.whole = true;
        }
    }
    for (const Image_form* form : forms) {
        if (form->recognises(probe)) {
            return form->resolve(probe);
        }
    }
    // Forms no job can take: the message says what to do instead.
    if (probe.holds(iso_identifier_offset, iso_identifier)) {
        throw std::runtime_error(iso_image_message(picked));
    }
    for (const auto& mark : archive_marks) {
        if (probe.holds(0, mark.magic)) {
            throw std::runtime_error(archive_message(picked, mark.kind));
        }
    }
    if (probe.holds(0, ecm_magic)) {
        throw std::runtime_error(ecm_message(picked));
    }
    if (probe.holds(0, pbp_magic)) {
        throw std::runtime_error(pbp_message(picked));
    }
    // A sheet by its name that is none by its text: the line that is not one.
    if (upper_case(path_to_utf8(path_from_utf8(picked).extension())) == cue_extension) {
        const std::string text(probe.start.begin(), probe.start.end());
        if (const auto line = first_line_not_a_command(text)) {
            throw std::runtime_error(cue_sheet_unreadable_message(picked, *line));
        }
        if (probe.whole) {
            throw std::runtime_error(cue_without_data_track_message(picked));
        }
    }
    if (is_audio_track(picked)) {
        throw std::runtime_error(audio_track_message(picked));
    }
    // Whatever else it is, the jobs' own check says it is not the game's disc.
    return raw_image_source(picked);
}

std::string format_description(const Image_source& source, const Disc_file& disc) {
    return source.form->describe(source, disc);
}
