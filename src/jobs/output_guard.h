// Checks made before a job writes anything: no output is one of the job's inputs (links
// included), and every output is something the job may write.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "image/image_session.h"
#include "image/image_source.h"
#include "platform/files.h"

using Path_list = std::vector<std::filesystem::path>;

// Throws "The file "OUT" is also an input of this job; choose another path." for the first
// output that is the same file as an input (std::filesystem::equivalent), or that is named as the
// undo journal of one ("INPUT.krv-undo", through any of its names).
void refuse_output_over_input(const Path_list& outputs, const Path_list& inputs);

// The files of the image a job uses: the one picked and the data track it resolves to.
Path_list image_files(const Image_source& source);

// The pick opened for a job in place. An image the job may not write (its rights, a read-only
// disk) fails as a Hinted_error to make it writable, with the session's own message.
Image_session open_session_for_writing(const std::string& picked, const Image_progress& progress,
                                       Image_form_table forms);

// Throws the not-a-regular-file message for an output that is a folder, socket or (for
// Special_target::refuse) a device or pipe.
void refuse_unwritable_kind(const std::filesystem::path& output, Special_target special);
