// Turns an option set into the models, randomizers and log lines of a randomize or test job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/entity_model.h"
#include "jobs/data_file_models.h"
#include "jobs/data_files.h"
#include "jobs/option_set.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Key of a data file in a models map ("\ENEMYSET.BIN").
template <class Model_type>
std::string model_key() {
    return data_file_key(Model_type::name);
}

// Models the job loads from the folder and saves afterwards, by key, in key order.
using Models_map = std::map<std::string, Entity_model*>;
using Randomizer_list = std::vector<std::unique_ptr<Randomizer>>;
// Every model set_options creates, mapped or only read, lives here for the whole job.
using Owned_models = std::vector<std::unique_ptr<Entity_model>>;

inline constexpr char chaos_model_config[] = "chaos_model.config";
inline constexpr char exception_skill_config[] = "exception_skill.config";

// The two configuration files the randomizers read; a missing one is no error for them.
struct Config_files {
    std::filesystem::path chaos_model;
    std::filesystem::path exception_skill;
};

// Both files inside config_dir; with an empty config_dir, each is found by the resource lookup
// (platform/resource_lookup.h).
Config_files find_config_files(const std::filesystem::path& config_dir);
// Where find_config_files looks for the file name, first to last.
std::vector<std::filesystem::path> config_file_places(const std::filesystem::path& config_dir,
                                                      const std::string& name);

// The spin button's value truncated toward zero to a signed 32-bit number.
int32_t multiplier_value(double spin_value);

// What a randomize or test job does: the models it loads from the folder and saves, the
// randomizers in the order they run (and so draw), and the option log.
struct Job_plan {
    // Declared first so that it outlives the randomizers and the map that point into it.
    Owned_models owned_models;
    Models_map models;
    Randomizer_list randomizers;
    std::string log;  // one line per option group, each ending in '\n'
    // Which configuration files the randomizers read (a missing one changes what they do).
    bool reads_chaos_model = false;
    bool reads_exception_skill = false;
};

// Builds the plan for options. Loads the model table (uncatchable on) and the technique table
// (technique effects off) from data at once; the mapped models are left for the job to
// load. Throws "Error init Vexling Randomizer" when no creature option is chosen, and the load
// errors of the models.
Job_plan set_options(const Option_set& options, const Data_files& data, const Config_files& config,
                     Job_random& random);
// The same with the data files of a folder (UTF-8 text).
Job_plan set_options(const Option_set& options, const std::string& data_folder,
                     const Config_files& config, Job_random& random);
