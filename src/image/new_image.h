// A new image of the picked image's form with a job's changes, so that the pick stays clean.
// Every file goes to a temporary name beside NEW, is synced, and takes its name only once all
// are whole, the cue sheet or control file last: a crash never leaves a half image under NEW.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/disc_patch.h"
#include "image/image_forms.h"

// The rights a new image's file is made with, before the umask.
inline constexpr unsigned new_file_mode = 0666;

// Writes a file of a new image into out (a new, empty file): the pick's file copied, the bytes
// read another way, or the text; for the data track then the patch's runs (none without a
// patch). Returns 0 or the errno of a failed write. Throws "Cannot open the file: " for a pick's
// file that cannot be read, the reader's own messages, and change_outside_track_message for a
// run past the end.
int write_new_image_file(const New_image_file& file, const File_handle& out,
                         const Disc_patch* patch);

class New_image_sink : public Output_sink {
  public:
    // plan: the pick's form's plan for new_image (NEW as the user gave it); disc: the job's
    // opened pick, for a plan that a tool makes.
    New_image_sink(New_image_plan plan, std::filesystem::path new_image, bool force,
                   Opened_disc* disc = nullptr);

    // The pick's files it copies, and the names it writes (NEW as given first): the job
    // refuses an output that is one of its inputs before anything is written.
    std::vector<std::filesystem::path> inputs() const override;
    std::vector<std::filesystem::path> outputs() const override;

    // Before the job writes anything: NEW's folder exists, no name is taken unless force (and
    // none is a folder or device), and the folder has room for every file. Throws the message.
    void check() const override;

    // Writes every file (the data track's copy with the patch's runs), syncs, renames; or has
    // the form's tool make the new image. Without force a name taken meanwhile is never
    // replaced (the exists message). On any failure every file made so far is removed, and the
    // message is thrown.
    void apply(const Disc_patch& patch) override;

  private:
    std::vector<uint64_t> sizes() const;  // of every file it writes, for the room they take
    uint64_t needed_bytes() const;
    void write_files(const Disc_patch& patch) const;
    void make_image(const Disc_patch& patch) const;

    New_image_plan plan_;
    Opened_disc* disc_;
    std::filesystem::path new_image_;
    bool force_;
};
