// A new image of the picked image's form with a job's changes, so that the pick stays clean.
// Every file goes to a temporary name beside NEW, is synced, and takes its name only once all
// are whole, the cue sheet or control file last: a crash never leaves a half image under NEW.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/chd_workspace.h"
#include "image/disc_patch.h"
#include "image/image_source.h"

// One file of the new image.
struct New_image_file {
    std::filesystem::path from;  // the pick's file it copies; empty for a rewritten text
    std::filesystem::path to;    // its name in the new image
    bool data_track = false;     // the file the job's changes go into
    std::string text;            // with from empty: the bytes to write (the new cue sheet)
};

// The files --output NEW writes for the picked image, in the order they are renamed: a raw
// image gives NEW; a cue sheet gives STEM.bin for one FILE or "STEM (Track NN).bin" for several,
// then NEW with only the FILE names replaced; CloneCD gives STEM.img, STEM.sub (when the pick
// has one) and STEM.ccd. STEM is NEW without its suffix. Throws the suffix message when NEW
// does not end like the pick's form, and "Cannot open the file: " for a missing track.
std::vector<New_image_file> plan_new_image(const Image_source& source,
                                           const std::string& new_image);

class New_image_sink : public Patch_sink {
  public:
    // source: the pick as resolved (not a CHD); new_image: NEW as the user gave it.
    New_image_sink(const Image_source& source, std::string new_image, bool force);

    const std::vector<New_image_file>& files() const { return files_; }

    // The pick's files it copies, and the names it writes (NEW as given first): the job
    // refuses an output that is one of its inputs before anything is written.
    std::vector<std::filesystem::path> inputs() const;
    std::vector<std::filesystem::path> outputs() const;

    // Before the job writes anything: NEW's folder exists, no name is taken unless force (and
    // none is a folder or device), and the folder has room for every file. Throws the message.
    void check() const;

    // Copies every file, writes the patch's runs into the data track's copy, syncs, renames.
    // Without force a name taken meanwhile is never replaced (the exists message). On any
    // failure every file made so far is removed, and the message is thrown.
    void apply(const Disc_patch& patch) override;

  private:
    std::string new_image_;
    bool force_;
    std::vector<New_image_file> files_;
};

// A new CHD: the job's changes go into the disc extracted from the picked CHD, which chdman
// compresses with the original's codecs and hunk size into a temporary name beside NEW,
// verifies, and renames to NEW. The picked CHD is only read.
class New_chd_sink : public Patch_sink {
  public:
    // workspace: the picked CHD, extracted (and removed with the workspace at the job's end).
    New_chd_sink(Chd_workspace& workspace, std::string new_image, bool force);

    std::vector<std::filesystem::path> inputs() const;
    std::vector<std::filesystem::path> outputs() const;
    // As New_image_sink::check, with room for a CHD as large as the original.
    void check() const;
    void apply(const Disc_patch& patch) override;

  private:
    Chd_workspace& workspace_;
    std::string new_image_;
    bool force_;
};
