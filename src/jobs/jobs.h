// The four jobs: randomize, test, export and import.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
};

struct Job_result {
    uint32_t seed = 0;
    std::vector<Written_file> files;
};

// Every job throws std::exception (mostly std::runtime_error) with the user's message and
// leaves the image as it was on failure. Image path and folder are UTF-8 text.
Job_result randomize_job(const std::string& image_path, const std::string& data_folder,
                         const Option_set& options, const Job_settings& settings);
Job_result test_job(const std::string& data_folder, const Option_set& options,
                    const Job_settings& settings);
Job_result export_job(const std::string& image_path, const std::string& data_folder);
Job_result import_job(const std::string& image_path, const std::string& data_folder);
