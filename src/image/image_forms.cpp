#include "image/image_forms.h"

#include <algorithm>

Image_form_table image_forms() {
    // The game's check decides first, so a file that passes it at byte 51897 is a raw 2352-byte
    // image whatever else it holds; marks in the content come before the text of a sheet.
    static constexpr const Image_form* rows[] = {&raw_2352_form, &raw_2448_form, &chd_form,
                                                 &clone_cd_form, &cue_sheet_form};
    return rows;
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
