#include "jobs/output_guard.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "files/durable.h"
#include "files/utf8_path.h"
#include "image/image_errors.h"
#include "image/paths.h"
#include "jobs/job_hint.h"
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

Image_session open_session_for_writing(const std::string& picked, const Image_progress& progress) {
    try {
        return Image_session(picked, Image_access::read_write, progress);
    } catch (const std::runtime_error& error) {
        std::optional<Image_source> source;
        try {
            source = resolve_image_source(picked);
        } catch (const std::runtime_error&) {
        }
        if (source && error.what() == cannot_open_message(source->data_path) &&
            is_read_only_file(path_from_utf8(source->data_path))) {
            throw Hinted_error(error.what(), Job_hint::make_writable);
        }
        throw;
    }
}
