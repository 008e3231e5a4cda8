// What killed jobs leave in a folder they wrote into: temporary files (".NAME.krv-tmp-PID-K")
// and CHD work folders (".krv-chd-PID-K") of processes that no longer run.
#pragma once

#include <filesystem>

// Removes them from folder (an empty path: the working directory); best effort, what cannot be
// removed stays. Every job calls it for each folder it writes into, before it writes there.
void sweep_leftovers(const std::filesystem::path& folder);
