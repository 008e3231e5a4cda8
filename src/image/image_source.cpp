#include "image/image_source.h"

#include "files/escaped_text.h"
#include "files/whole_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "image/cue_sheet.h"
#include "image/disc_image.h"
#include "image/image_errors.h"
#include "image/paths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Enough of the file's start to hold every mark looked at below.
constexpr std::size_t probe_size = 64 * 1024;
// Cue and CloneCD control files are small; anything larger is no sheet.
constexpr std::size_t sheet_size_limit = 256 * 1024;

constexpr std::string_view chd_magic = "MComprHD";
constexpr std::string_view clone_cd_magic = "[CloneCD]";
constexpr std::string_view ecm_magic{"ECM\0", 4};
constexpr std::string_view pbp_magic{"\0PBP", 4};
// The primary volume descriptor of a 2048-byte ISO image: sector 16, after its type byte.
constexpr uint64_t iso_identifier_offset = 16 * 2048 + 1;
constexpr std::string_view iso_identifier = "CD001";
constexpr char clone_cd_image_extension[] = ".img";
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

bool holds(const Bytes& bytes, uint64_t offset, std::string_view text) {
    return offset + text.size() <= bytes.size() &&
           std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

bool holds_sync(const Bytes& bytes, uint64_t offset) {
    return holds(bytes, offset,
                 std::string_view(reinterpret_cast<const char*>(raw_sector::sync_pattern),
                                  raw_sector::sync_size));
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The file's first bytes; the open message when it cannot be read or is no regular file.
Bytes read_start(const std::string& path, std::size_t limit) {
    const std::filesystem::path file = path_from_utf8(path);
    // A folder, FIFO or device is refused by name before anything opens it (a FIFO would block).
    refuse_special_file(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw std::runtime_error(cannot_open_message(path));
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream.is_open()) {
        throw std::runtime_error(cannot_open_message(path));
    }
    Bytes bytes(limit);
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return bytes;
}

std::string read_sheet(const std::string& path) {
    const Bytes bytes = read_start(path, sheet_size_limit);
    return std::string(bytes.begin(), bytes.end());
}

bool passes_check(const Bytes& bytes, const Sector_geometry& geometry) {
    return holds(bytes, check_text_offset(geometry),
                 std::string_view(disc_layout::check_text, disc_layout::check_size));
}

Image_source with_data_file(Image_format format, const std::string& picked,
                            const std::filesystem::path& data_file,
                            const Sector_geometry& geometry) {
    return {format, picked, path_to_utf8(data_file), geometry};
}

Image_source from_cue_sheet(const std::string& picked, const std::string& text) {
    const auto tracks = parse_cue_sheet(text);
    const std::filesystem::path folder = path_from_utf8(picked).parent_path();
    if (tracks) {
        for (const auto& track : *tracks) {
            // A data track without a file name would name the sheet's own folder.
            if (track.kind != Cue_track::Kind::mode2_raw || track.file.empty()) {
                continue;
            }
            const auto file = find_cue_file(folder, track.file);
            if (!file) {
                const std::filesystem::path named = path_from_utf8(track.file);
                throw std::runtime_error(cannot_open_message(
                    path_to_utf8(named.is_absolute() ? named : folder / named)));
            }
            Sector_geometry geometry = raw_2352_geometry;
            geometry.first_sector_offset = track.start_frame * raw_sector::size;
            return with_data_file(Image_format::cue_sheet, picked, *file, geometry);
        }
    }
    throw std::runtime_error(cue_without_data_track_message(picked));
}

Image_source from_clone_cd(const std::string& picked) {
    std::filesystem::path image = path_from_utf8(picked);
    image.replace_extension(clone_cd_image_extension);
    const auto file = find_cue_file(image.parent_path(), path_to_utf8(image.filename()));
    if (!file) {
        throw std::runtime_error(cannot_open_message(path_to_utf8(image)));
    }
    return with_data_file(Image_format::clone_cd, picked, *file, raw_2352_geometry);
}

// A track of a sheet in the same folder that names this file as audio.
bool is_audio_track(const std::string& picked) {
    const std::filesystem::path file = path_from_utf8(picked);
    const std::filesystem::path folder = file.parent_path();
    const std::string name = upper(path_to_utf8(file.filename()));
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(
             folder.empty() ? std::filesystem::path(".") : folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (upper(path_to_utf8(it->path().extension())) != cue_extension ||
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
                upper(path_to_utf8(path_from_utf8(track.file).filename())) == name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Image_source raw_image_source(const std::string& path) {
    return {Image_format::raw_2352, path, path, raw_2352_geometry};
}

Image_source resolve_image_source(const std::string& picked) {
    const Bytes start = read_start(picked, probe_size);
    if (passes_check(start, raw_2352_geometry)) {
        return raw_image_source(picked);
    }
    if (holds_sync(start, 0) && holds_sync(start, raw_2448_geometry.stride) &&
        passes_check(start, raw_2448_geometry)) {
        return {Image_format::raw_2448, picked, picked, raw_2448_geometry};
    }
    if (holds(start, 0, chd_magic)) {
        return {Image_format::chd, picked, picked, raw_2352_geometry};
    }
    if (holds(start, 0, clone_cd_magic)) {
        return from_clone_cd(picked);
    }
    const std::string text(start.begin(), start.end());
    if (start.size() < probe_size && looks_like_cue_sheet(text)) {
        return from_cue_sheet(picked, text);
    }
    if (holds(start, iso_identifier_offset, iso_identifier)) {
        throw std::runtime_error(iso_image_message(picked));
    }
    for (const auto& mark : archive_marks) {
        if (holds(start, 0, mark.magic)) {
            throw std::runtime_error(archive_message(picked, mark.kind));
        }
    }
    if (holds(start, 0, ecm_magic)) {
        throw std::runtime_error(ecm_message(picked));
    }
    if (holds(start, 0, pbp_magic)) {
        throw std::runtime_error(pbp_message(picked));
    }
    if (is_audio_track(picked)) {
        throw std::runtime_error(audio_track_message(picked));
    }
    // Whatever else it is, the jobs' own check says it is not the game's disc.
    return raw_image_source(picked);
}

std::string format_description(const Image_source& source) {
    switch (source.format) {
        case Image_format::raw_2352:
            return "raw 2352-byte sectors";
        case Image_format::raw_2448:
            return "raw 2448-byte sectors";
        case Image_format::cue_sheet:
            return "cue sheet -> " + escaped_text(source.data_path);
        case Image_format::clone_cd:
            return "CloneCD -> " + escaped_text(source.data_path);
        case Image_format::chd:
            return "CHD (through chdman)";
    }
    return "";
}
