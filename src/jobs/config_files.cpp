/*
 * Picks both configuration files at once: a given folder is taken without checking it, otherwise
 * each file gets its own lookup.
 */
#include "jobs/set_options.h"
#include "platform/resource_lookup.h"

Config_files find_config_files(const std::filesystem::path& config_dir) {
    if (!config_dir.empty()) {
        return {config_dir / chaos_model_config, config_dir / exception_skill_config};
    }
    return {find_resource(chaos_model_config), find_resource(exception_skill_config)};
}
