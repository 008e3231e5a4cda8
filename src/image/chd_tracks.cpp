#include "image/chd_tracks.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "image/image_errors.h"

namespace {

// One metadata entry's header: tag, flags and length, the next entry's offset.
namespace meta_layout {
constexpr std::size_t tag_offset = 0;
constexpr std::size_t length_offset = 5;  // 3 bytes after the flags byte
constexpr std::size_t length_size = 3;
constexpr std::size_t next_offset = 8;
constexpr std::size_t header_size = 16;
// A CHT2 line is about 90 bytes; an entry far longer is no track.
constexpr std::size_t max_track_text = 256;
// Other metadata may sit between the tracks; a chain longer than this loops.
constexpr std::size_t max_entries = 65536;
}  // namespace meta_layout

constexpr uint32_t track2_tag = chd_tag("CHT2");
constexpr uint32_t track1_tag = chd_tag("CHTR");

struct Track_type {
    std::string_view name;
    uint32_t data_bytes;
    std::string_view cue_mode;
};
// MAME's track types, the bytes of a frame each keeps, and how a cue sheet names each.
constexpr Track_type track_types[] = {
    {"MODE1", 2048, "MODE1/2048"},       {"MODE1_RAW", 2352, "MODE1/2352"},
    {"MODE2", 2336, "MODE2/2336"},       {"MODE2_FORM1", 2048, "MODE2/2048"},
    {"MODE2_FORM2", 2324, "MODE2/2324"}, {"MODE2_FORM_MIX", 2336, "MODE2/2336"},
    {"MODE2_RAW", 2352, "MODE2/2352"},   {"AUDIO", 2352, "AUDIO"},
};
constexpr std::string_view subtypes[] = {"NONE", "RW", "RW_RAW"};

// The frames a track takes in the CHD: its own, padded to a multiple of track_padding.
uint64_t padded_frames(const Chd_track& track) {
    return (uint64_t{track.frames} + chd_frame::track_padding - 1) / chd_frame::track_padding *
           chd_frame::track_padding;
}

std::runtime_error damaged_tracks(const std::string& path) {
    return std::runtime_error(chd_damaged_part_message(path, "track list"));
}

// The words of an entry, "KEY:VALUE" each, in the order the format gives.
class Track_text {
  public:
    explicit Track_text(std::string_view text) : rest_(text) {}

    // The value of the next word, which must be KEY; empty with ok() false otherwise.
    std::string_view word(std::string_view key) {
        while (!rest_.empty() && rest_.front() == ' ') {
            rest_.remove_prefix(1);
        }
        const std::size_t end = std::min(rest_.find(' '), rest_.size());
        const std::string_view token = rest_.substr(0, end);
        rest_.remove_prefix(end);
        if (token.size() <= key.size() || token.substr(0, key.size()) != key ||
            token[key.size()] != ':') {
            ok_ = false;
            return {};
        }
        return token.substr(key.size() + 1);
    }

    uint32_t number(std::string_view key) {
        const std::string_view text = word(key);
        uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            ok_ = false;
        }
        return value;
    }

    bool ok() const {
        // Nothing but spaces may follow the last word.
        return ok_ && rest_.find_first_not_of(' ') == std::string_view::npos;
    }

  private:
    std::string_view rest_;
    bool ok_ = true;
};

const Track_type* type_named(std::string_view name) {
    for (const auto& type : track_types) {
        if (type.name == name) {
            return &type;
        }
    }
    return nullptr;
}

bool known_subtype(std::string_view name) {
    for (const auto subtype : subtypes) {
        if (subtype == name) {
            return true;
        }
    }
    return false;
}

// CHT2: TRACK:%d TYPE:%s SUBTYPE:%s FRAMES:%d PREGAP:%d PGTYPE:%s PGSUB:%s POSTGAP:%d
// CHTR: the first four words alone.
bool parse_track(std::string_view text, bool with_gaps, Chd_track& track) {
    Track_text words(text);
    track.number = words.number("TRACK");
    track.type = std::string(words.word("TYPE"));
    track.subtype = std::string(words.word("SUBTYPE"));
    track.frames = words.number("FRAMES");
    if (with_gaps) {
        track.pregap = words.number("PREGAP");
        const std::string_view pregap_type = words.word("PGTYPE");
        // A "V" before the type marks a pregap whose frames the CHD holds.
        track.pregap_in_chd = !pregap_type.empty() && pregap_type.front() == 'V';
        words.word("PGSUB");
        track.postgap = words.number("POSTGAP");
    }
    const Track_type* type = type_named(track.type);
    if (!words.ok() || type == nullptr || !known_subtype(track.subtype) ||
        (track.pregap_in_chd && track.pregap > track.frames)) {
        return false;
    }
    track.data_bytes = type->data_bytes;
    track.cue_mode = type->cue_mode;
    return true;
}

}  // namespace

std::vector<Chd_track> read_chd_tracks(const Chd_bytes& source, const Chd_header& header,
                                       const std::string& path) {
    using namespace meta_layout;
    std::vector<Chd_track> tracks;
    uint64_t offset = header.meta_offset;
    uint64_t next_frame = 0;
    for (std::size_t entries = 0; offset != 0; ++entries) {
        uint8_t raw[header_size];
        if (entries == max_entries || !source.read_at(offset, raw)) {
            throw damaged_tracks(path);
        }
        const auto tag = static_cast<uint32_t>(chd_big_endian(raw + tag_offset, 4));
        const uint64_t length = chd_big_endian(raw + length_offset, length_size);
        const uint64_t next = chd_big_endian(raw + next_offset, 8);
        if (tag == track2_tag || tag == track1_tag) {
            if (length > max_track_text || tracks.size() == chd_frame::max_tracks) {
                throw damaged_tracks(path);
            }
            std::string text(length, '\0');
            if (!source.read_at(offset + header_size,
                                std::span(reinterpret_cast<uint8_t*>(text.data()), length))) {
                throw damaged_tracks(path);
            }
            // The text ends at its terminating zero byte.
            text.resize(std::min(text.find('\0'), text.size()));
            Chd_track track;
            if (!parse_track(text, tag == track2_tag, track) || track.number != tracks.size() + 1) {
                throw damaged_tracks(path);
            }
            track.first_frame = next_frame;
            next_frame += padded_frames(track);
            if (next_frame > chd_frame::max_disc_frames) {
                throw damaged_tracks(path);
            }
            tracks.push_back(std::move(track));
        }
        offset = next;
    }
    return tracks;
}

uint64_t chd_padded_frames(const std::vector<Chd_track>& tracks) {
    if (tracks.empty()) {
        return 0;
    }
    const Chd_track& last = tracks.back();
    return last.first_frame + padded_frames(last);
}
