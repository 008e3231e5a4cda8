// The randomize job (results into the image) and the test job (results into DIR_test).
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "image/data_models.h"
#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"
#include "jobs/jobs.h"
#include "jobs/set_options.h"
#include "jobs/spoiler.h"

namespace {

constexpr char test_folder_suffix[] = "_test";

uint32_t job_seed(const Option_set& options) {
    if (options.seed) {
        return *options.seed;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// The part both jobs share: assembly, loads, randomizers, spoiler and log. Everything it holds
// (models, randomizers, log text) ends with it, so a failed job's log lines never reach the
// next job's log.
class Randomization {
  public:
    Randomization(const Option_set& options, const Job_settings& settings)
        : options_(options), settings_(settings), random_(job_seed(options)) {}

    uint32_t seed() const { return random_.clock.seed(); }
    const Models_map& models() const { return plan_.models; }
    void log_line(const std::string& line) { log_ += line + "\n"; }

    // Builds the job from the options and loads every mapped model from the folder, then runs
    // every randomizer. Nothing is written until both are done.
    void randomize(const std::string& data_folder) {
        plan_ =
            set_options(options_, data_folder, find_config_files(settings_.config_dir), random_);
        log_ += plan_.log;
        for (const auto& [key, model] : plan_.models) {
            model->read_file(path_to_utf8(data_file_path(data_folder, key)));
        }
        Spoiler spoiler;
        spoiler.snapshot(plan_.models);
        for (const auto& randomizer : plan_.randomizers) {
            randomizer->randomize();
        }
        changes_ = spoiler.compare(plan_.models);
        log_line("Seed: " + std::to_string(seed()));
    }

    // The spoiler goes out before the results, so that failing to write it changes nothing.
    void write_spoiler() const {
        if (!settings_.spoiler_file.empty()) {
            write_text_file(settings_.spoiler_file, spoiler_text(log_, changes_));
        }
    }

    // A log file that cannot be opened is no failure of the job: the log is simply not kept.
    void write_log() const {
        if (settings_.log_file.empty()) {
            return;
        }
        std::ofstream file(settings_.log_file, std::ios::trunc);
        if (file.is_open()) {
            file << log_;
        }
    }

    // One entry per mapped model, in map order, each written to where(key).
    template <class Where>
    Job_result result(Where where) const {
        Job_result result;
        result.seed = seed();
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
    const Option_set& options_;
    const Job_settings& settings_;
    Job_random random_;
    std::string log_;
    Job_plan plan_;
    std::vector<File_changes> changes_;
};

// Every extent to be written must lie whole inside the image; a short one is found before the
// first write, so the image is never left half randomized.
void check_extents(std::fstream& image, const File_table& table, const Models_map& models,
                   const std::string& image_path) {
    image.seekg(0, std::ios::end);
    const std::streamoff end = image.tellg();
    if (!image || end < 0) {
        throw std::runtime_error(cannot_read_image_message(image_path));
    }
    for (const auto& [key, model] : models) {
        const uint16_t index = model->get_index();
        const uint64_t extent_end =
            table.offset(index) + uint64_t{table.sectors[index]} * raw_sector::size;
        if (table.sectors[index] != 0 && extent_end > static_cast<uint64_t>(end)) {
            throw std::runtime_error(cannot_read_image_message(image_path));
        }
    }
}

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
    std::filesystem::create_directory(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::runtime_error("Error creating folder test");
    }
}

}  // namespace

Job_result randomize_job(const std::string& image_path, const std::string& data_folder,
                         const Option_set& options, const Job_settings& settings) {
    Randomization job(options, settings);
    std::fstream image;
    open_krv_bin(image, image_path, Image_access::read_write);
    const File_table table = load_file_table(image, image_path);
    job.log_line("Image: " + image_path);

    job.randomize(data_folder);
    check_extents(image, table, job.models(), image_path);
    job.write_spoiler();
    for (const auto& [key, model] : job.models()) {
        model->write_to_image(image, table);
    }
    image.close();
    if (image.fail()) {
        throw std::runtime_error(cannot_write_image_message(image_path));
    }
    job.write_log();
    return job.result([&](const std::string&) { return path_from_utf8(image_path); });
}

Job_result test_job(const std::string& data_folder, const Option_set& options,
                    const Job_settings& settings) {
    Randomization job(options, settings);
    const std::string test_folder = test_folder_text(data_folder);

    // The folder is made only once the randomization has succeeded, so a failed job leaves no
    // trace on disk.
    job.randomize(data_folder);
    job.write_spoiler();
    create_test_folder(path_from_utf8(test_folder));
    for (const auto& [key, model] : job.models()) {
        model->write_file(path_to_utf8(data_file_path(test_folder, key)));
    }
    job.write_log();
    return job.result([&](const std::string& key) { return data_file_path(test_folder, key); });
}
