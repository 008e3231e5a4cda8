#include "jobs/output_rows.h"

std::span<const Output_row* const> output_rows() {
    // The order the window and the page list them in; the first is the default.
    static constexpr const Output_row* rows[] = {&in_place_output, &new_image_output,
                                                 &patch_output};
    return rows;
}

std::optional<std::string> output_note(const Output_row& row, const std::string& disc_id) {
    if (row.note == nullptr || disc_id.empty()) {
        return std::nullopt;
    }
    return row.note(disc_id);
}

const Output_row* output_by_word(std::string_view word) {
    for (const Output_row* row : output_rows()) {
        if (word == row->word) {
            return row;
        }
    }
    return nullptr;
}
