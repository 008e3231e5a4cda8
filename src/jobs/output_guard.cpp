#include "jobs/output_guard.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "files/file_messages.h"
#include "files/utf8_path.h"
#include "image/data_track_file.h"
#include "image/paths.h"
#include "image/undo_journal.h"
#include "jobs/job_hint.h"
#include "jobs/messages.h"
#include "platform/files.h"

namespace {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // Missing files are no match: equivalent only compares files that exist.
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

// "X.krv-undo" -> "X": the file whose undo journal would take that name.
std::filesystem::path journal_owner(const std::filesystem::path& output) {
    const std::string name = utf8_text(output.filename());
    if (!name.ends_with(undo_layout::suffix) || name.size() == sizeof undo_layout::suffix - 1) {
        return {};
    }
    return output.parent_path() /
           path_from_utf8(name.substr(0, name.size() - (sizeof undo_layout::suffix - 1)));
}

}  // namespace

void refuse_output_over_input(const Path_list& outputs, const Path_list& inputs) {
    for (const auto& output : outputs) {
        if (output.empty()) {
            continue;
        }
        for (const auto& input : inputs) {
            // The undo journal of an image is part of it, whether it exists now or not: the
            // next command would play back (or refuse) whatever the job wrote there.
            if (same_file(output, input) || same_file(journal_owner(output), input)) {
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

Image_session open_session_for_writing(const std::string& picked, const Image_progress& progress,
                                       Image_form_table forms) {
    try {
        return Image_session(picked, {Image_access::read_write, Read_lock::none, progress}, forms);
    } catch (const Read_only_image_error& error) {
        throw Hinted_error(error.what(), Job_hint::make_writable);
    }
}
