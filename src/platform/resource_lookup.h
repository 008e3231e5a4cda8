// Where the files of "Resources/" (the pack and both configuration files) are found.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

inline constexpr char resources_folder[] = "Resources";
// The installed layout: PREFIX/bin/krvrand finds its files in PREFIX/share/krv-randomizer.
inline constexpr char installed_resources_folder[] = "../share/krv-randomizer";

// The places a resource named name is looked for, first to last: Resources/ beside the
// executable, ../share/krv-randomizer/ from the executable's folder, Resources/ in the working
// directory (a relative path). With an empty executable_folder only the last one is real; the
// first two are then empty paths.
std::array<std::filesystem::path, 3> resource_candidates(
    std::string_view name, const std::filesystem::path& executable_folder);

// The first candidate that is a regular file; when none is, the working directory's
// Resources/name, so that an error names the path the user can mend most easily.
std::filesystem::path find_resource(std::string_view name,
                                    const std::filesystem::path& executable_folder);
// find_resource from the running executable's folder.
std::filesystem::path find_resource(std::string_view name);
