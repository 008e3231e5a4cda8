#include "image/final_name.h"

#include <stdexcept>

#include "files/utf8_path.h"
#include "image/image_errors.h"
#include "platform/files.h"

void take_final_name(const std::filesystem::path& temporary, const std::filesystem::path& target,
                     bool replace) {
    if (replace) {
        if (!replace_name(temporary, target)) {
            throw std::runtime_error(cannot_write_file_message(utf8_text(target)));
        }
        return;
    }
    switch (rename_no_replace(temporary, target)) {
        case Rename_result::done:
            return;
        case Rename_result::name_taken:
            throw std::runtime_error(output_exists_message(utf8_text(target)));
        case Rename_result::failed:
            break;
    }
    throw std::runtime_error(cannot_write_file_message(utf8_text(target)));
}
