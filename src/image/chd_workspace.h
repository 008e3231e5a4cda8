// Writing a CHD, which only chdman does: the tracks go from the core's reader into a folder of
// the job's own beside the CHD (or beside a new one), chdman compresses them with the
// original's codecs and hunk size and verifies the result, and only then does the CHD take its
// name.
#pragma once

#include <filesystem>
#include <string>

#include "image/chd_reader.h"
#include "image/chdman.h"
#include "image/disc_patch.h"
#include "image/image_forms.h"
#include "image/image_progress.h"

// Name prefix of the work folders, so that those of a killed run are found and removed.
inline constexpr char chd_workspace_prefix[] = ".krv-chd-";

// Removes the work folders in folder that no running job holds (left by a killed run).
void remove_leftover_workspaces(const std::filesystem::path& folder);

// chdman beside this program (where a Windows player puts chdman.exe), else in PATH; throws
// Chdman_needed_error when it is not there.
std::filesystem::path find_chdman();

// What a new CHD shares with chd: its codecs and its hunk size.
Chd_info chd_info_of(const Chd_reader& chd);

// A folder of the job's own beside a file, holding a CHD's tracks as a cue sheet and .bin
// files; removed with everything in it when the workspace ends.
class Chd_workspace {
  public:
    // Makes the folder beside `beside` and writes plan's files into it (plan: a cue plan of the
    // CHD for a NEW in that folder), the patch's runs into the data track when one is given.
    // Throws the write and reader messages; on a failure nothing is left behind.
    Chd_workspace(const std::filesystem::path& beside, const New_image_plan& plan,
                  const Disc_patch* patch, const Image_progress& progress,
                  const std::string& chd_path);
    ~Chd_workspace();
    Chd_workspace(const Chd_workspace&) = delete;
    Chd_workspace& operator=(const Chd_workspace&) = delete;

    // The cue sheet written (the plan's last file) and the data track.
    const std::filesystem::path& cue() const { return cue_; }
    const std::filesystem::path& data_track() const { return data_track_; }

    // Compresses the folder's tracks into chd (a name that does not exist) like the original,
    // verifies it and syncs it.
    void make_chd(const Chdman& chdman, const Chd_info& like,
                  const std::filesystem::path& chd) const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path cue_;
    std::filesystem::path data_track_;
};

// The name of the cue sheet a workspace's plan is made for: "image.cue" in folder.
std::filesystem::path workspace_cue(const std::filesystem::path& folder);
