// Cue sheets: the FILE of the first MODE2/2352 track, found beside the sheet, written in place;
// the other tracks are never touched.
#include <stdexcept>

#include "image/cue_sheet.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/paths.h"

namespace {

bool is_cue_sheet(const Pick_probe& probe) {
    return probe.whole && looks_like_cue_sheet(std::string(probe.start.begin(), probe.start.end()));
}

Image_source resolve_cue_sheet(const Pick_probe& probe) {
    const auto tracks = parse_cue_sheet(std::string(probe.start.begin(), probe.start.end()));
    const std::filesystem::path folder = path_from_utf8(probe.picked).parent_path();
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
            return {Image_format::cue_sheet, probe.picked, path_to_utf8(*file), geometry};
        }
    }
    throw std::runtime_error(cue_without_data_track_message(probe.picked));
}

std::string describe_cue_sheet(const Image_source& source) {
    return "cue sheet -> " + source.data_path;
}

}  // namespace

const Image_form cue_sheet_form{Image_format::cue_sheet, is_cue_sheet, resolve_cue_sheet, nullptr,
                                describe_cue_sheet};
