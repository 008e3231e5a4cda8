// The folder of the running executable, asked of the operating system.
#pragma once

#include <filesystem>

// Empty when the system does not tell (the callers then fall back to the working directory).
std::filesystem::path executable_dir();
