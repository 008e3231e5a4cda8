/*
 * Treats an empty folder as the working directory, then clears temporary files and CHD work
 * folders there.
 */
#include "image/leftovers.h"

#include "files/whole_file.h"
#include "image/chd_workspace.h"

void sweep_leftovers(const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    remove_leftover_temporaries(where);
    remove_leftover_workspaces(where);
}
