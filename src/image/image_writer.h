// The one way a job writes into an image: locked for the job's whole length, extents checked
// before the first write, and every write covered by the undo journal, so that a failure or a
// crash leaves the image as it was or as the job finished it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "files/durable.h"
#include "image/disc_image.h"
#include "image/entity_model.h"
#include "image/image_source.h"

class Image_writer {
  public:
    // Opens the image for writing, takes its exclusive lock (held until the writer ends), puts
    // back the runs of an interrupted job and checks that it is the game's disc.
    // Throws "Cannot open the file: PATH", the not-a-regular-file, in-use, check and journal
    // messages.
    // The journal and the lock belong to the data track's file (source.data_path); messages
    // name the file the user picked.
    explicit Image_writer(const Image_source& source);

    // For reading the file table and the extents.
    std::fstream& stream() { return stream_; }
    uint64_t size() const { return size_; }

    // The extents of the models, in ascending order of their file names: an empty one is
    // skipped, one that ends past the image gives "Cannot read the image: PATH", one that starts
    // inside the executable region or overlaps an earlier one gives the damaged-table message.
    void check_extents(const std::vector<const Entity_model*>& models,
                       const File_table& table) const;

    // Stores every model's buffer into its extent (a short buffer leaves the rest as it was).
    // The old bytes of every run that changes go to the journal, synced, before the first write;
    // the journal is deleted once the image is synced. A failure puts the old bytes back before
    // it is thrown: "Cannot write the image: PATH" or "Cannot write the file: JOURNAL".
    void write(const std::vector<Entity_model*>& models, const File_table& table);

  private:
    void commit(const std::vector<Raw_run>& runs);

    std::string path_;       // as the user picked it
    std::string data_path_;  // the file written
    File_handle handle_;
    std::fstream stream_;
    uint64_t size_ = 0;
};
