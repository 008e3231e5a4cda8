// Where the files under Resources/ are looked up.
#pragma once

#include <filesystem>

// The folder of the running executable; empty when the platform does not tell.
std::filesystem::path executable_dir();
// relative inside executable_folder when that file exists there, else relative as given (the
// working directory).
std::filesystem::path find_resource(const std::filesystem::path& relative,
                                    const std::filesystem::path& executable_folder);
// find_resource next to the running executable.
std::filesystem::path find_resource(const std::filesystem::path& relative);
