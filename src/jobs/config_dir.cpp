#include <system_error>

#include "jobs/jobs.h"
#include "jobs/set_options.h"

namespace {

constexpr char resources_folder[] = "Resources";

// Resources/ beside the running executable; empty where the platform does not tell.
std::filesystem::path resources_beside_executable() {
    std::error_code error;
    // Linux names the running executable here; elsewhere the lookup simply fails.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return executable.parent_path() / resources_folder;
}

// The program works from any working directory: the copy beside the executable wins.
std::filesystem::path find_config_file(const char* name) {
    const auto beside = resources_beside_executable();
    std::error_code error;
    if (!beside.empty() && std::filesystem::is_regular_file(beside / name, error)) {
        return beside / name;
    }
    return std::filesystem::path(resources_folder) / name;
}

}  // namespace

std::filesystem::path default_config_dir() {
    const auto beside = resources_beside_executable();
    std::error_code error;
    if (!beside.empty() && std::filesystem::is_directory(beside, error)) {
        return beside;
    }
    return std::filesystem::path(resources_folder);
}

Config_files find_config_files(const std::filesystem::path& config_dir) {
    if (!config_dir.empty()) {
        return {config_dir / chaos_model_config, config_dir / exception_skill_config};
    }
    return {find_config_file(chaos_model_config), find_config_file(exception_skill_config)};
}
