// The image a job works on, from the path the user picked: the raw data track opened as the
// job's Disc_file, with its geometry; a CHD is extracted for the job's run and rebuilt when the
// job has written.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "image/disc_file_on_disk.h"
#include "image/disc_image.h"
#include "image/image_forms.h"
#include "image/image_progress.h"
#include "image/image_source.h"

// Puts back the writes of an interrupted job into the file the pick resolves to, as
// play_back_undo_journal does; returns its notice. A CHD is never written in place (its jobs work
// on a copy), and a pick that no job can use is left to the job's own message.
std::optional<std::string> play_back_interrupted_job(const std::string& picked);

class Image_session {
  public:
    // Resolves picked (a CHD is extracted here) and opens its data track as the disc.
    // read_write: opened for writing, locked exclusively (held until the session ends), the
    // writes of an interrupted job put back. read_only: opened for reading, with read_lock: none
    // (info, export), or shared, so that a job writing in place (exclusive lock) cannot change
    // the image meanwhile.
    // Then the disc is checked. Throws the image messages ("Cannot open the file: " naming the
    // data track, the in-use, journal and check messages naming the pick); nothing changed.
    Image_session(const std::string& picked, Image_access access,
                  const Image_progress& progress = {}, Read_lock read_lock = Read_lock::none);

    // The data track: the file the disc was opened from and its geometry; the pick as given.
    const Image_source& source() const { return workspace_ ? workspace_->source() : source_; }
    // The job's disc, open and checked, for the session's length.
    Disc_file& disc() { return *disc_; }
    // For the in-place output, whose journal lies beside the data track's file.
    Disc_file_on_disk& disc_on_disk() { return *disc_; }

    // Call after the job's last write: a CHD is rebuilt and replaces the original. Nothing to
    // do for the other forms, whose data track was written in place.
    void finish();

  private:
    Image_source source_;
    Image_access access_;
    std::unique_ptr<Form_workspace> workspace_;  // a form's own work (a CHD extracted)
    std::unique_ptr<Disc_file_on_disk> disc_;
};
