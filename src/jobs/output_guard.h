// Checks made before a job writes anything: no output is one of the job's inputs (links
// included), and every output is something the job may write.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/durable.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/image_session.h"
#include "image/image_source.h"
#include "image/image_writer.h"
#include "image/paths.h"
#include "jobs/job_hint.h"

using Path_list = std::vector<std::filesystem::path>;

// Throws "The file "OUT" is also an input of this job; choose another path." for the first
// output that is the same file as an input (std::filesystem::equivalent).
void refuse_output_over_input(const Path_list& outputs, const Path_list& inputs);

// The files of the image a job uses: the one picked and the data track it resolves to.
Path_list image_files(const Image_source& source);

// Runs open, which opens the file at path for a job that writes, and hands back what it opens.
// A file the job may not write (its rights, a read-only disk) turns open's "Cannot open the
// file: PATH" into a Hinted_error to make it writable, with that message.
template <class Open>
auto open_for_writing(const std::string& path, Open open) -> decltype(open()) {
    try {
        return open();
    } catch (const std::runtime_error& error) {
        if (error.what() == cannot_open_message(path) && is_read_only_file(path_from_utf8(path))) {
            throw Hinted_error(error.what(), Job_hint::make_writable);
        }
        throw;
    }
}

// The session on the picked image for a job that writes (a read-only CHD is refused here).
Image_session open_session_for_writing(const std::string& image_path,
                                       const Image_progress& progress);
// The image writer on the session's data track.
Image_writer open_image_for_writing(const Image_source& source);

// Throws the not-a-regular-file message for an output that is a folder, socket or (for
// Special_target::refuse) a device or pipe.
void refuse_unwritable_kind(const std::filesystem::path& output, Special_target special);
