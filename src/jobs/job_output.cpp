// The randomize job through its output's row: the pick opened as the output needs it, the
// output's names checked before anything is written, the result handed to its sink.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/image_session.h"
#include "image/new_image.h"
#include "image/paths.h"
#include "image/ppf_patch.h"
#include "jobs/data_file_models.h"
#include "jobs/job_output.h"
#include "jobs/messages.h"
#include "jobs/option_code.h"
#include "jobs/output_guard.h"
#include "jobs/seed.h"
#include "jobs/set_options.h"

namespace fs = std::filesystem;

namespace {

// Two names of one file, also when neither exists yet (a log named like the new image).
bool same_place(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error) && !error) {
        return true;
    }
    const fs::path first = fs::weakly_canonical(a, error);
    if (error) {
        return false;
    }
    const fs::path second = fs::weakly_canonical(b, error);
    return !error && first == second;
}

// The files the job reads besides the pick: the data files (none when they come from the
// pick) and the configuration files.
Path_list job_inputs(const std::string& data_folder, const Job_settings& settings) {
    Path_list inputs;
    if (!data_folder.empty()) {
        for (const auto& model : data_file_models()) {
            inputs.push_back(data_file_path(data_folder, std::string("\\") + model->file_name()));
        }
    }
    const Config_files config = find_config_files(settings.config_dir);
    inputs.push_back(config.chaos_model);
    inputs.push_back(config.exception_skill);
    return inputs;
}

// The log and the spoiler are written after or beside the output: never under its name.
void refuse_log_over_output(const Job_settings& settings, const Path_list& outputs) {
    for (const fs::path& side : {settings.log_file, settings.spoiler_file}) {
        for (const fs::path& output : outputs) {
            if (!side.empty() && same_place(side, output)) {
                throw std::runtime_error(output_is_input_message(utf8_text(side)));
            }
        }
    }
}

// The session for an output: a pick written in place is opened for writing (a read-only one
// gets the hint to make it writable); the others read it under a shared lock, so that a job in
// place cannot change it meanwhile.
Image_session open_for(const Output_row& row, const std::string& image_path,
                       const Image_progress& progress, Image_form_table forms) {
    if (row.access == Image_access::read_write) {
        return open_session_for_writing(image_path, progress, forms);
    }
    return Image_session(image_path, {Image_access::read_only, Read_lock::shared, progress}, forms);
}

}  // namespace

Job_result randomize_through_output(const std::string& image_path, const std::string& data_folder,
                                    const Option_set& options, const Job_settings& settings,
                                    const Image_progress& progress, Image_form_table forms) {
    const Job_output& output = settings.output;
    const Output_row& row = *output.row;
    const Option_set seeded = with_seed(options);
    Image_session session = open_for(row, image_path, progress, forms);
    return with_notice(session.notice(), [&] {
        const Image_source& source = session.source();
        const std::unique_ptr<Output_sink> sink = row.make({session, output, seeded});
        Path_list inputs = job_inputs(data_folder, settings);
        const Path_list pick = image_files(source);
        inputs.insert(inputs.end(), pick.begin(), pick.end());
        const Path_list read = sink->inputs();
        inputs.insert(inputs.end(), read.begin(), read.end());
        const Path_list outputs = sink->outputs();
        refuse_output_over_input(outputs, inputs);
        sink->check();
        refuse_log_over_output(settings, outputs);

        const Job_disc disc{session.disc(), source.picked, source.geometry, pick};
        // An output that needs no folder takes the data files from the pick when none is given.
        const std::optional<std::string> folder = row.needs_data_folder || !data_folder.empty()
                                                      ? std::optional(data_folder)
                                                      : std::nullopt;
        Job_result result = randomize_disc(disc, folder, seeded, settings, *sink);
        if (!output.path.empty()) {
            for (Written_file& file : result.files) {
                file.path = output.path;
            }
        }
        result.output = output;
        result.notice = session.notice();
        return result;
    });
}
