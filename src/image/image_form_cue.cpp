// Cue sheets: the FILE of the first MODE2/2352 track, found beside the sheet, written in place;
// the other tracks are never touched. A new image renames every track file after NEW.
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/escaped_text.h"
#include "files/whole_file.h"
#include "image/cue_sheet.h"
#include "image/data_track_file.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/new_image_names.h"
#include "image/paths.h"

namespace fs = std::filesystem;

namespace {

// Turns a sheet's text into the place of its data track, and later into a plan for a renamed copy
// of the whole set. Resolving parses the text held in the probe, so recognition must first have
// seen that the probe holds the whole file. The Image_source keeps only paths and geometry, not
// the parsed tracks, so the summary and the plan read the sheet from disk again.
constexpr std::string_view cue_suffixes[] = {".cue"};
constexpr std::string_view cue_companions[] = {".bin", ".img"};

bool is_cue_sheet(const Pick_probe& probe) {
    // A probe cut short is refused, since its last line could be half a command and later tracks
    // would be lost.
    return probe.whole && looks_like_cue_sheet(std::string(probe.start.begin(), probe.start.end()));
}

Image_source resolve_cue_sheet(const Pick_probe& probe) {
    const auto tracks = parse_cue_sheet(std::string(probe.start.begin(), probe.start.end()));
    const fs::path folder = path_from_utf8(probe.picked).parent_path();
    if (tracks) {
        for (const auto& track : *tracks) {
            // A data track without a file name would name the sheet's own folder.
            if (track.kind != Cue_track::Kind::mode2_raw || track.file.empty()) {
                continue;
            }
            const auto file = find_cue_file(folder, track.file);
            // The first fitting track decides: when its file is missing the job stops here, and no
            // later track is tried.
            if (!file) {
                const fs::path named = path_from_utf8(track.file);
                throw std::runtime_error(cannot_open_message(
                    path_to_utf8(named.is_absolute() ? named : folder / named)));
            }
            Sector_geometry geometry = raw_2352_geometry;
            // Skips what lies before the track in a shared file: with 2352-byte sectors, a start
            // at frame 150 gives 150 * 2352 = 352800.
            geometry.first_sector_offset = track.start_frame * raw_sector::size;
            return {&cue_sheet_form, probe.picked, path_to_utf8(*file), geometry};
        }
    }
    // Reached both when the text does not parse and when no track fits.
    throw std::runtime_error(cue_without_data_track_message(probe.picked));
}

std::string describe_cue_sheet(const Image_source& source, const Disc_file&) {
    return "cue sheet -> " + escaped_text(source.data_path);
}

std::string summary_cue_sheet(const Image_source& source, const Disc_file&) {
    const File_bytes bytes = read_whole_file(path_from_utf8(source.picked));
    const auto tracks = parse_cue_sheet(std::string(bytes.begin(), bytes.end()));
    // A sheet that no longer parses is counted as 0 tracks instead of failing the summary.
    return "Cue sheet with " + track_count_text(tracks ? tracks->size() : 0) + ": data track " +
           data_track_file_name(source);
}

// STEM.bin for one FILE, "STEM (Track NN).bin" for several in the order of the sheet, then NEW:
// the pick's text with only the FILE names replaced.
New_image_plan plan_cue_sheet(const Image_source& source, const fs::path& new_image) {
    require_new_image_suffix(new_image, cue_suffixes[0]);
    const fs::path cue = path_from_utf8(source.picked);
    const File_bytes bytes = read_whole_file(cue);
    const std::string text(bytes.begin(), bytes.end());
    const std::vector<std::string> names = cue_file_names(text);
    New_image_plan plan;
    std::vector<std::string> new_names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = find_cue_file(folder_of(cue), names[i]);
        // Any missing file ends the planning, an audio track's too, and nothing has been written
        // by then.
        if (!found) {
            throw std::runtime_error(
                cannot_open_message(path_to_utf8(folder_of(cue) / path_from_utf8(names[i]))));
        }
        // Numbers start at 1, so i = 0 is track file 1. One name is added per pass, which keeps
        // new_names in step with names for the rewritten sheet.
        new_names.push_back(track_file_name(i + 1, names.size(), new_image));
        std::error_code error;
        // Compares the files themselves, not the spelling of their paths. With the error argument
        // a failed comparison gives false instead of throwing.
        const bool data_track = fs::equivalent(*found, path_from_utf8(source.data_path), error);
        plan.files.push_back(New_image_file::copy(
            new_image.parent_path() / path_from_utf8(new_names.back()), *found, data_track));
    }
    // The sheet comes last, so the tracks it names already have their final names when it takes
    // its own.
    plan.files.push_back(
        New_image_file::written(new_image, cue_sheet_with_file_names(text, new_names)));
    return plan;
}

}  // namespace

const Image_form cue_sheet_form{.suffixes = cue_suffixes,
                                .companions = cue_companions,
                                .recognises = is_cue_sheet,
                                .resolve = resolve_cue_sheet,
                                .describe = describe_cue_sheet,
                                .summary = summary_cue_sheet,
                                .read = read_data_track_file,
                                .open = open_data_track_file,
                                .plan_new_image = plan_cue_sheet};
