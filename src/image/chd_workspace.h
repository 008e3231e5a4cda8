// A CHD image worked on through chdman: extracted into a temporary folder beside it, and for a
// job that writes, compressed again and renamed over the original only once verified.
#pragma once

#include <filesystem>
#include <string>

#include "image/chdman.h"
#include "image/image_progress.h"
#include "image/image_source.h"

// Name prefix of the temporary folders, so that those of a killed run are found and removed.
inline constexpr char chd_workspace_prefix[] = ".krv-chd-";

// Removes the temporary folders beside chd that no running job holds (left by a killed run).
void remove_leftover_workspaces(const std::filesystem::path& folder);

class Chd_workspace {
  public:
    // Checks for chdman and for free space, then extracts. Throws the CHD messages; on a
    // failure nothing is left behind.
    Chd_workspace(const std::string& chd_path, bool will_write, const Image_progress& progress);
    ~Chd_workspace();
    Chd_workspace(const Chd_workspace&) = delete;
    Chd_workspace& operator=(const Chd_workspace&) = delete;

    // The extracted data track, described as the CHD the user picked.
    const Image_source& source() const { return source_; }

    // Compresses the extracted disc with the original's codecs, verifies the new CHD and
    // renames it over the original. Until the rename the original is untouched.
    void replace_original();
    // Compresses the extracted disc into chd (a name that does not exist) with the original's
    // codecs and hunk size, verifies it and syncs it. The original is only read.
    void create_copy(const std::filesystem::path& chd);
    // The size of the CHD the user picked, for the room a new one takes.
    uint64_t original_bytes() const;

  private:
    std::string chd_path_;
    std::filesystem::path folder_;
    Chdman chdman_;
    Chd_info info_;
    Image_source source_;
};
