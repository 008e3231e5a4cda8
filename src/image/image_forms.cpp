#include "image/image_forms.h"

#include <algorithm>

#include "files/escaped_text.h"
#include "image/paths.h"

Image_form_table image_forms() {
    // The game's check decides first, so a file that passes it at byte 51897 is a raw 2352-byte
    // image whatever else it holds; marks in the content come before the text of a sheet.
    static constexpr const Image_form* rows[] = {&raw_2352_form, &raw_2448_form, &chd_form,
                                                 &clone_cd_form, &cue_sheet_form};
    return rows;
}

std::string data_track_file_name(const Image_source& source) {
    return escaped_text(path_to_utf8(path_from_utf8(source.data_path).filename()));
}

std::string track_count_text(std::size_t tracks) {
    return std::to_string(tracks) + (tracks == 1 ? " track" : " tracks");
}

std::vector<std::string_view> image_suffixes(Image_form_table forms) {
    std::vector<std::string_view> suffixes;
    for (const Image_form* form : forms) {
        for (const std::string_view suffix : form->suffixes) {
            if (std::find(suffixes.begin(), suffixes.end(), suffix) == suffixes.end()) {
                suffixes.push_back(suffix);
            }
        }
    }
    return suffixes;
}
