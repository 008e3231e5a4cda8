// The four jobs: randomize, test, export and import.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image_progress.h"
#include "jobs/option_set.h"

// The project version of the build files.
inline constexpr char program_version[] = KRV_VERSION;

// Where a job finds and puts what is not in the image or the folder.
struct Job_settings {
    // Folder of chaos_model.config and exception_skill.config, exactly; empty: each file is
    // found by the resource lookup (platform/resource_lookup.h).
    std::filesystem::path config_dir;
    // The option log; "krv_randomizer.log" in the working directory by default.
    std::filesystem::path log_file = "krv_randomizer.log";
    // Spoiler file of every changed field; empty for none.
    std::filesystem::path spoiler_file;
};

struct Written_file {
    std::string name;            // "ENEMYSET.BIN"
    std::filesystem::path path;  // the file written, or the image for the randomize job
    uint32_t records = 0;
    uint32_t changed_records = 0;
    // An export into a folder that held no earlier file of that name: nothing was "changed".
    bool new_file = false;
};

struct Job_result {
    uint32_t seed = 0;
    // Randomize and test only: the job's settings code and the checksum of the written files.
    std::string settings_code;
    std::string checksum;
    std::vector<Written_file> files;
    // Where an export moved the folder's earlier, differing files; empty when none.
    std::filesystem::path replaced_folder;
    // The data folder when the export had to make it; empty when it existed.
    std::filesystem::path created_folder;
    // What went wrong without failing the job (an option log that could not be written).
    std::vector<std::string> warnings;
};

// Every job throws std::exception (mostly std::runtime_error) with the user's message and
// leaves the image and the data folder as they were on failure. Image path and folder are
// UTF-8 text. The image may be any form the image layer resolves (raw, cue sheet, CloneCD, CHD);
// progress follows chdman's work on a CHD, and its Cancel ends the job with Job_cancelled,
// nothing changed. Before a job uses an image, the caller plays back the journal of an
// interrupted job (play_back_interrupted_job) and tells the user its notice.
Job_result randomize_job(const std::string& image_path, const std::string& data_folder,
                         const Option_set& options, const Job_settings& settings,
                         const Image_progress& progress = {});
Job_result test_job(const std::string& data_folder, const Option_set& options,
                    const Job_settings& settings);
Job_result export_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress = {});
Job_result import_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress = {});
