// The forms whose data track is a file of its own (a raw image, a cue sheet's or CloneCD's
// track): read where it lies, written there in place through the undo journal.
#pragma once

#include <memory>

#include "image/image_forms.h"

// The file itself is the disc.
std::unique_ptr<Disc_file> read_data_track_file(const Image_source& source,
                                                std::unique_ptr<Disc_file> file);

// Opens source.data_path for the job. Writing: opened for writing and locked exclusively first
// (so that a second job fails at once and never plays back the first one's journal), then an
// interrupted job's writes put back. Reading: an interrupted job's writes put back first (the
// image is opened for writing only for that), then opened for reading, with a shared lock when
// asked. Either way the temporary files of killed processes go from the folder. Throws
// "Cannot open the file: " naming the data track (a Read_only_image_error when it cannot be
// opened for writing because it is read-only), and the in-use and journal messages naming the
// pick.
std::unique_ptr<Opened_disc> open_data_track_file(const Image_source& source,
                                                  const Disc_request& request);

// A data track file that a job in place cannot open for writing because of its rights or a
// read-only disk: the front ends say what to do about it.
class Read_only_image_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
