// The image a job works on, from the path the user picked: the raw data track and its
// geometry, with a CHD extracted for the job's run and rebuilt when the job has written.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "files/durable.h"
#include "image/chd_workspace.h"
#include "image/disc_image.h"
#include "image/image_progress.h"
#include "image/image_source.h"

// Puts back the writes of an interrupted job into the file the pick resolves to, as
// play_back_undo_journal does (its messages name picked), and removes the temporary files of
// killed processes from that file's folder; returns its notice. A CHD is never written in place
// (its jobs work on a copy), and a pick that no job can use is left to the job's own message.
std::optional<std::string> play_back_interrupted_job(const std::string& picked);

class Image_session {
  public:
    // Resolves picked; a CHD is extracted here. Throws the image messages; nothing changed.
    Image_session(const std::string& picked, Image_access access,
                  const Image_progress& progress = {});

    // What the job opens with open_krv_bin and load_file_table.
    const Image_source& source() const { return chd_ ? chd_->source() : source_; }

    // Call after the job's last write and the image's close: a CHD is rebuilt and replaces the
    // original. Nothing to do for the other forms, whose data track was written in place.
    void finish();

  private:
    Image_source source_;
    Image_access access_;
    File_handle chd_lock_;  // a CHD opened for writing, locked for the session's length
    std::unique_ptr<Chd_workspace> chd_;
};
