/*
 * Finds which of the chosen files is the disc image and opens it. The names are narrowed to likely
 * candidates by suffix, then each is resolved to an image source, opened through its form's reader
 * and checked, until one passes. Failures travel as std::runtime_error, whose text is meant for
 * the player, so the first one is kept in case no candidate passes.
 */
#include "web/page_pick.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "files/whole_file.h"
#include "image/cue_sheet.h"
#include "image/disc_image.h"
#include "image/image_forms.h"
#include "image/paths.h"
#include "web/js_disc_file.h"
#include "web/page_messages.h"

namespace {

// Only the name's letters are lowered, so suffix must be in lower case already: "DISC.CUE" matches
// ".cue". The length test keeps the start of the comparison inside the name.
bool has_suffix(const std::string& name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

bool has_suffix_of(const std::string& name, const Image_form& form) {
    return std::any_of(form.suffixes.begin(), form.suffixes.end(),
                       [&](std::string_view suffix) { return has_suffix(name, suffix); });
}

// The files that may be the pick, the likeliest first.
std::vector<std::string> candidates(const std::vector<std::string>& names) {
    // A single file is tried whatever its suffix, and an empty list stays empty for check_pick to
    // report.
    if (names.size() <= 1) {
        return names;
    }
    // The first pass takes only forms that have companions, the second only those without. When
    // the first finds a name, the rest are never tried, so a sheet chosen with its track files
    // wins over them.
    for (const bool names_others : {true, false}) {
        std::vector<std::string> found;
        for (const Image_form* form : image_forms()) {
            if (form->companions.empty() == names_others) {
                continue;
            }
            for (const auto& name : names) {
                // A name can match more than one form, but is listed once, at its earliest place.
                if (has_suffix_of(name, *form) &&
                    std::find(found.begin(), found.end(), name) == found.end()) {
                    found.push_back(name);
                }
            }
        }
        if (!found.empty()) {
            return found;
        }
    }
    return names;
}

// Every file a cue sheet names must be among the chosen: the new image copies them all.
void check_cue_files(const std::string& cue) {
    const File_bytes bytes = read_whole_file(path_from_utf8(cue));
    const std::string text(bytes.begin(), bytes.end());
    // Text that is no cue sheet is left alone, so in resolve_pick the error already caught is the
    // one that stands.
    if (!looks_like_cue_sheet(text)) {
        return;
    }
    const auto folder = path_from_utf8(cue).parent_path();
    for (const std::string& name : cue_file_names(text)) {
        if (!find_cue_file(folder, name)) {
            throw std::runtime_error(cue_file_not_chosen_message(name));
        }
    }
}

Image_source resolve_pick(const std::string& name) {
    const bool may_be_cue = has_suffix_of(name, cue_sheet_form);
    std::optional<Image_source> source;
    try {
        source = resolve_image_source(name);
    } catch (const std::runtime_error&) {
        // A missing track file is named as the page sees it.
        if (may_be_cue) {
            // If this throws, its message replaces the caught one; otherwise the original error
            // goes on unchanged.
            check_cue_files(name);
        }
        throw;
    }
    // Resolving can succeed without proving that each named file is there, so a resolved sheet is
    // checked too.
    if (source->form == &cue_sheet_form) {
        check_cue_files(name);
    }
    return *source;
}

Page_pick open_pick(const std::string& name) {
    Page_pick pick;
    pick.source = resolve_pick(name);
    // The reader takes over the opened file and needs the source already resolved, as data_path
    // comes from it.
    pick.disc = pick.source.form->read(pick.source, Js_disc_file::open(pick.source.data_path));
    // As the job begins: the game's check, then its file table.
    check_krv_image(*pick.disc, pick.source.picked, pick.source.geometry);
    load_file_table(*pick.disc, pick.source);
    return pick;
}

}  // namespace

std::string pick_summary(const Page_pick& pick) {
    return pick.source.form->summary != nullptr ? pick.source.form->summary(pick.source, *pick.disc)
                                                : format_description(pick.source, *pick.disc);
}

Page_pick check_pick(const std::vector<std::string>& names) {
    std::optional<std::runtime_error> first_error;
    for (const std::string& name : candidates(names)) {
        try {
            return open_pick(name);
        } catch (const std::runtime_error& error) {
            // Later errors are dropped, since the candidates come likeliest first. Exceptions of
            // other types are not caught and end the search.
            if (!first_error) {
                first_error = error;
            }
        }
    }
    if (first_error) {
        throw *first_error;
    }
    // Reached only with no names at all: any candidate either returns or leaves an error.
    throw std::runtime_error(no_files_chosen_message);
}
