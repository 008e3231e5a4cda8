/*
 * Lists three paths for a resource in order of priority and takes the first that is a regular
 * file.
 */
#include "platform/resource_lookup.h"

#include <system_error>

#include "platform/executable_dir.h"

std::array<std::filesystem::path, 3> resource_candidates(
    std::string_view name, const std::filesystem::path& executable_folder) {
    const std::filesystem::path file(name);
    const auto in_working_directory = std::filesystem::path(resources_folder) / file;
    // Joined to an empty folder, the first path would be relative and repeat the working
    // directory's.
    if (executable_folder.empty()) {
        return {std::filesystem::path(), std::filesystem::path(), in_working_directory};
    }
    // From /usr/bin the second path becomes /usr/share/krv-randomizer/NAME; the ".." is removed by
    // text alone, without following links.
    return {executable_folder / resources_folder / file,
            (executable_folder / installed_resources_folder / file).lexically_normal(),
            in_working_directory};
}

std::filesystem::path find_resource(std::string_view name,
                                    const std::filesystem::path& executable_folder) {
    const auto candidates = resource_candidates(name, executable_folder);
    for (const auto& candidate : candidates) {
        // With an error code, a folder that cannot be looked into counts as a miss instead of
        // throwing.
        std::error_code error;
        if (!candidate.empty() && std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return candidates.back();
}

std::filesystem::path find_resource(std::string_view name) {
    return find_resource(name, executable_dir());
}
