/*
 * Turns an optional folder into configuration file paths: a given folder is the only place
 * considered, unchecked here, and only without one does the resource lookup decide.
 */
#include "jobs/set_options.h"
#include "platform/executable_dir.h"
#include "platform/resource_lookup.h"

Config_files find_config_files(const std::filesystem::path& config_dir) {
    if (!config_dir.empty()) {
        return {config_dir / chaos_model_config, config_dir / exception_skill_config};
    }
    return {find_resource(chaos_model_config), find_resource(exception_skill_config)};
}

std::vector<std::filesystem::path> config_file_places(const std::filesystem::path& config_dir,
                                                      const std::string& name) {
    if (!config_dir.empty()) {
        return {config_dir / name};
    }
    std::vector<std::filesystem::path> places;
    for (const auto& candidate : resource_candidates(name, executable_dir())) {
        // Empty candidates are dropped, so the list can be shorter than the lookup's, even empty.
        if (!candidate.empty()) {
            places.push_back(candidate);
        }
    }
    return places;
}
