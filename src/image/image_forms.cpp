#include "image/image_forms.h"

#include <stdexcept>

std::span<const Image_form* const> image_forms() {
    // The game's check decides first, so a file that passes it at byte 51897 is a raw 2352-byte
    // image whatever else it holds; marks in the content come before the text of a sheet.
    static constexpr const Image_form* rows[] = {&raw_2352_form, &raw_2448_form, &chd_form,
                                                 &clone_cd_form, &cue_sheet_form};
    return rows;
}

const Image_form& image_form(Image_format format) {
    for (const Image_form* form : image_forms()) {
        if (form->format == format) {
            return *form;
        }
    }
    throw std::logic_error("no row for an image format");
}
