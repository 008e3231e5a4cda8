/*
 * Finds an unused name beside a target by making and deleting a placeholder there, and moves a
 * finished file to the target by renaming it.
 */
#include "image/final_name.h"

#include <stdexcept>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/new_image.h"
#include "platform/files.h"

std::optional<std::filesystem::path> free_temporary_name_beside(
    const std::filesystem::path& target) {
    std::filesystem::path temporary;
    File_handle placeholder = create_temporary_beside(target, new_file_mode, temporary);
    const bool reserved = placeholder.is_open();
    // Closed before the removal, as Windows can refuse to delete an open file.
    placeholder.close();
    if (!reserved || !remove_name(temporary)) {
        return std::nullopt;
    }
    return temporary;
}

void take_final_name(const std::filesystem::path& temporary, const std::filesystem::path& target,
                     bool replace) {
    if (replace) {
        if (!replace_name(temporary, target)) {
            throw std::runtime_error(cannot_write_file_message(utf8_text(target)));
        }
        return;
    }
    // The rename itself reports a taken name; a separate test beforehand would miss a file made in
    // between.
    switch (rename_no_replace(temporary, target)) {
        case Rename_result::done:
            return;
        case Rename_result::name_taken:
            throw std::runtime_error(output_exists_message(utf8_text(target)));
        // Leaves the switch for the throw below it.
        case Rename_result::failed:
            break;
    }
    throw std::runtime_error(cannot_write_file_message(utf8_text(target)));
}
