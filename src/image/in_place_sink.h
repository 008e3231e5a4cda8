// The output that changes the picked image itself: every run covered by the undo journal, so
// that a failure or a crash leaves the image as it was or as the job finished it.
#pragma once

#include <string>

#include "image/disc_file_on_disk.h"
#include "image/disc_patch.h"

class In_place_sink : public Patch_sink {
  public:
    // disc is the data track, opened for writing and locked by the caller; picked names the
    // image in the messages.
    In_place_sink(Disc_file_on_disk& disc, std::string picked)
        : disc_(disc), picked_(std::move(picked)) {}

    // The old bytes of every run go to the journal beside the data track, synced, before the
    // first write; the journal is deleted once the image is synced. A failure puts the old
    // bytes back before it is thrown: "Cannot write the image: PATH" or "Cannot write the
    // file: JOURNAL". An empty patch writes nothing, not even a journal.
    void apply(const Disc_patch& patch) override;

  private:
    void write_run(const Raw_run& run, const Sector_geometry& geometry);

    Disc_file_on_disk& disc_;
    std::string picked_;
};
