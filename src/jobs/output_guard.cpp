#include "jobs/output_guard.h"

#include <stdexcept>
#include <system_error>

#include "files/utf8_path.h"
#include "image/paths.h"
#include "jobs/messages.h"

void refuse_output_over_input(const Path_list& outputs, const Path_list& inputs) {
    for (const auto& output : outputs) {
        if (output.empty()) {
            continue;
        }
        for (const auto& input : inputs) {
            std::error_code error;
            // Missing files are no match: equivalent only compares files that exist.
            if (!input.empty() && std::filesystem::equivalent(output, input, error) && !error) {
                throw std::runtime_error(output_is_input_message(utf8_text(output)));
            }
        }
    }
}

void refuse_unwritable_kind(const std::filesystem::path& output, Special_target special) {
    if (output.empty()) {
        return;
    }
    if (special == Special_target::stream && is_stream_target(output)) {
        return;
    }
    refuse_special_file(output);
}

Path_list image_files(const Image_source& source) {
    return {path_from_utf8(source.picked), path_from_utf8(source.data_path)};
}

Image_session open_session_for_writing(const std::string& image_path,
                                       const Image_progress& progress) {
    return open_for_writing(
        image_path, [&] { return Image_session(image_path, Image_access::read_write, progress); });
}

Image_writer open_image_for_writing(const Image_source& source) {
    return open_for_writing(source.data_path, [&] { return Image_writer(source); });
}
