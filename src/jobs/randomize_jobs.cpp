// The randomize job (results into the image) and the test job (results into DIR_test).
#include <stdexcept>
#include <system_error>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/data_models.h"
#include "image/image_session.h"
#include "image/model_patch.h"
#include "image/paths.h"
#include "image/sector.h"
#include "jobs/data_checksum.h"
#include "jobs/data_file_models.h"
#include "jobs/data_files.h"
#include "jobs/job_output.h"
#include "jobs/jobs.h"
#include "jobs/messages.h"
#include "jobs/option_code.h"
#include "jobs/output_guard.h"
#include "jobs/seed.h"
#include "jobs/set_options.h"
#include "jobs/spoiler.h"
#include "platform/files.h"

namespace {

constexpr char test_folder_suffix[] = "_test";

// The part both jobs share: assembly, loads, randomizers, spoiler and log. Everything it holds
// (models, randomizers, log text) ends with it, so a failed job's log lines never reach the
// next job's log.
class Randomization {
  public:
    Randomization(const Option_set& options, const Job_settings& settings)
        : options_(options),
          settings_(settings),
          config_(find_config_files(settings.config_dir)),
          random_(options.seed.value_or(clock_seed())) {}

    uint32_t seed() const { return random_.clock.seed(); }
    const Models_map& models() const { return plan_.models; }
    void log_line(const std::string& line) { log_ += line + "\n"; }

    // Before anything is written: the log and the spoiler are neither a folder nor one of the
    // job's inputs (the data files, the configuration files and the image), and neither the
    // image nor the test files are one of the files read.
    void check_outputs(const Data_files& data, const Path_list& images,
                       const Path_list& test_files) const {
        Path_list inputs;
        for (const auto& model : data_file_models()) {
            inputs.push_back(data.file_of(*model));
        }
        inputs.push_back(config_.chaos_model);
        inputs.push_back(config_.exception_skill);
        Path_list outputs = test_files;
        outputs.insert(outputs.end(), images.begin(), images.end());
        refuse_output_over_input(outputs, inputs);
        inputs.insert(inputs.end(), images.begin(), images.end());
        refuse_unwritable_kind(settings_.log_file, Special_target::stream);
        refuse_unwritable_kind(settings_.spoiler_file, Special_target::stream);
        refuse_output_over_input({settings_.log_file, settings_.spoiler_file}, inputs);
    }

    // Builds the job from the options and loads every mapped model from the folder, then runs
    // every randomizer. Nothing is written until both are done. reach tells how much of each
    // file reaches its target, for the counts.
    void randomize(const Data_files& data, const Spoiler::Reach& reach = {}) {
        plan_ = set_options(options_, data, config_, random_);
        log_ += plan_.log;
        note_missing_config(plan_.reads_chaos_model, config_.chaos_model, chaos_model_config,
                            missing_chaos_model_effect);
        note_missing_config(plan_.reads_exception_skill, config_.exception_skill,
                            exception_skill_config, missing_exception_skill_effect);
        for (const auto& [key, model] : plan_.models) {
            data.load(*model);
        }
        Spoiler spoiler;
        spoiler.snapshot(plan_.models);
        for (const auto& randomizer : plan_.randomizers) {
            randomizer->randomize();
        }
        changes_ = spoiler.compare(plan_.models, reach);
        // Both jobs write every mapped buffer whole (the image gets the same bytes), so the
        // checksum is the same for randomize and test.
        settings_code_ = option_code(options_, seed());
        checksum_ = checksum_text(models_checksum(plan_.models));
        log_line("Settings: " + settings_code_);
        log_line("Checksum: " + checksum_);
        log_line("Seed: " + std::to_string(seed()));
    }

    // The spoiler goes out before the results, so that failing to write it changes nothing.
    void write_spoiler() const {
        if (!settings_.spoiler_file.empty()) {
            write_text_file(settings_.spoiler_file, spoiler_text(log_, changes_));
        }
    }

    // A log that cannot be written is no failure of the job, but the user is told.
    void write_log(Job_result& result) const {
        if (settings_.log_file.empty()) {
            return;
        }
        try {
            write_whole_file(settings_.log_file, log_, Special_target::stream);
        } catch (const std::runtime_error&) {
            result.warnings.push_back(log_not_written_message(utf8_text(settings_.log_file)));
        }
    }

    std::vector<Entity_model*> mapped_models() const {
        std::vector<Entity_model*> models;
        for (const auto& [key, model] : plan_.models) {
            models.push_back(model);
        }
        return models;
    }

    // One entry per mapped model, in map order, each written to where(key).
    template <class Where>
    Job_result result(Where where) const {
        Job_result result;
        result.seed = seed();
        result.settings_code = settings_code_;
        result.checksum = checksum_;
        result.warnings = notes_;
        auto changes = changes_.begin();
        for (const auto& [key, model] : plan_.models) {
            Written_file file;
            file.name = model->file_name();
            file.path = where(key);
            file.records = changes->records;
            file.changed_records = changes->changed_records;
            result.files.push_back(std::move(file));
            ++changes;
        }
        return result;
    }

  private:
    // A configuration file the randomizers read and did not find: the job goes on without it,
    // as the randomizers allow, but another game comes out than with the file.
    void note_missing_config(bool read, const std::filesystem::path& file, const char* name,
                             const char* effect) {
        if (!read || file_kind(file) != File_kind::missing) {
            return;
        }
        std::vector<std::string> places;
        for (const auto& place : config_file_places(settings_.config_dir, name)) {
            places.push_back(utf8_text(place));
        }
        notes_.push_back(missing_config_message(name, places, effect));
        log_line(notes_.back());
    }

    const Option_set& options_;
    const Job_settings& settings_;
    const Config_files config_;
    Job_random random_;
    std::string log_;
    std::vector<std::string> notes_;
    Job_plan plan_;
    std::vector<File_changes> changes_;
    std::string settings_code_;
    std::string checksum_;
};

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// "DIR/" names DIR itself, so its sibling is "DIR_test" too, never "DIR/_test" inside it. A
// root ("/", "C:\") keeps its separator.
std::string test_folder_text(std::string folder) {
    while (folder.size() > 1 && is_separator(folder.back()) &&
           !is_separator(folder[folder.size() - 2]) && folder[folder.size() - 2] != ':') {
        folder.pop_back();
    }
    return folder + test_folder_suffix;
}

// An existing folder is used as it is; any other failure to create it ends the job.
void create_test_folder(const std::filesystem::path& folder) {
    std::error_code error;
    const bool created = std::filesystem::create_directory(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::runtime_error(test_folder_error_message);
    }
    // Its files are synced into it; its own name must reach the disk too.
    if (created) {
        sync_folder(folder.parent_path());
    }
}

}  // namespace

Job_disc job_disc(const Image_session& session) {
    return {session.disc(), session.source().picked, session.source().geometry,
            image_files(session.source())};
}

Job_result randomize_disc(const Job_disc& disc, const std::optional<std::string>& data_folder,
                          const Option_set& options, const Job_settings& settings,
                          Patch_sink& sink) {
    Randomization job(options, settings);
    const File_table table = load_file_table(disc.file, disc.name, disc.geometry);
    const Data_files data = data_folder ? Data_files(*data_folder) : Data_files(disc.file, table);
    job.check_outputs(data, disc.files, {});
    job.log_line("Image: " + disc.name);

    // A data file longer than its extent: only what fits reaches the image, and only that counts.
    job.randomize(data, [&](const Entity_model& model) {
        return std::size_t{table.sectors[model.get_index()]} * raw_sector::user_size;
    });
    const std::vector<Entity_model*> models = job.mapped_models();
    check_extents(std::vector<const Entity_model*>(models.begin(), models.end()), table,
                  disc.file.size());
    job.write_spoiler();
    sink.apply(patch_from_models(disc.file, models, table));
    Job_result result = job.result([&](const std::string&) { return path_from_utf8(disc.name); });
    result.disc_id = disc_id(disc.file, disc.geometry);
    job.write_log(result);
    return result;
}

Job_result randomize_job(const std::string& image_path, const std::string& data_folder,
                         const Option_set& options, const Job_settings& settings,
                         const Image_progress& progress, Image_form_table forms) {
    return randomize_through_output(image_path, data_folder, options, settings, progress, forms);
}

Job_result test_job(const std::string& data_folder, const Option_set& options,
                    const Job_settings& settings) {
    Randomization job(options, settings);
    const std::string test_folder = test_folder_text(data_folder);
    Path_list test_files;
    for (const auto& model : data_file_models()) {
        test_files.push_back(data_file_in(test_folder, *model));
    }
    const Data_files data(data_folder);
    job.check_outputs(data, {}, test_files);

    // The folder is made only once the randomization has succeeded, so a failed job leaves no
    // trace on disk. Its files are replaced together: a file that cannot be replaced (held open
    // by another program) leaves the folder of the last test, not half of each.
    job.randomize(data);
    job.write_spoiler();
    create_test_folder(path_from_utf8(test_folder));
    std::vector<Whole_file> files;
    for (const auto& [key, model] : job.models()) {
        files.push_back({data_file_path(test_folder, key),
                         std::span<const uint8_t>(model->buffer.get(), model->size)});
    }
    write_whole_files(files);
    Job_result result =
        job.result([&](const std::string& key) { return data_file_path(test_folder, key); });
    job.write_log(result);
    return result;
}
