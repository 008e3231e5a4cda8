// Where a randomize job's result goes besides the picked image: a new image of the pick's form
// or a PPF patch. The pick is read under a shared lock and never changes.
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
#include "jobs/set_options.h"

namespace fs = std::filesystem;

namespace {

constexpr char patch_suffix[] = ".ppf";

// The patch's header holds the settings code, so the seed is drawn before the job starts, as
// the job itself would draw it.
Option_set with_seed(Option_set options) {
    if (!options.seed) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        options.seed =
            static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    }
    return options;
}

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

void check_patch_target(const fs::path& patch) {
    refuse_unwritable_kind(patch, Special_target::refuse);
    const fs::path folder = patch.parent_path().empty() ? fs::path(".") : patch.parent_path();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error(output_folder_message(utf8_text(patch)));
    }
}

}  // namespace

fs::path default_patch_path(const std::string& image_path) {
    fs::path patch = path_from_utf8(image_path);
    patch.replace_extension(patch_suffix);
    return patch;
}

Job_result randomize_to_output(const std::string& image_path, const std::string& data_folder,
                               const Option_set& options, const Job_settings& settings,
                               const Image_progress& progress) {
    const Job_output& output = settings.output;
    const std::string target = utf8_text(output.path);
    const Option_set seeded = with_seed(options);
    Image_session session(image_path, Image_access::read_only, progress, Read_lock::shared);
    const Image_source& source = session.source();

    Path_list inputs = job_inputs(data_folder, settings);
    const Path_list pick = image_files(source);
    inputs.insert(inputs.end(), pick.begin(), pick.end());
    Path_list outputs;
    std::unique_ptr<Patch_sink> sink;
    if (output.kind == Job_output::Kind::patch) {
        outputs = {output.path};
        refuse_output_over_input(outputs, inputs);
        check_patch_target(output.path);
        refuse_foreign_patch(output.path, output.force);
        sink = std::make_unique<Ppf_sink>(
            output.path, ppf_description(program_version, option_code(seeded, *seeded.seed)));
    } else if (Chd_workspace* chd = session.chd_workspace()) {
        auto image = std::make_unique<New_chd_sink>(*chd, target, output.force);
        outputs = image->outputs();
        refuse_output_over_input(outputs, inputs);
        image->check();
        sink = std::move(image);
    } else {
        auto image = std::make_unique<New_image_sink>(source, target, output.force);
        outputs = image->outputs();
        const Path_list copied = image->inputs();
        inputs.insert(inputs.end(), copied.begin(), copied.end());
        refuse_output_over_input(outputs, inputs);
        image->check();
        sink = std::move(image);
    }
    refuse_log_over_output(settings, outputs);

    const Job_disc disc{session.disc(), source.picked, source.geometry, pick};
    const std::optional<std::string> folder =
        data_folder.empty() ? std::nullopt : std::optional<std::string>(data_folder);
    Job_result result = randomize_disc(disc, folder, seeded, settings, *sink);
    for (Written_file& file : result.files) {
        file.path = output.path;
    }
    result.output = output;
    return result;
}
