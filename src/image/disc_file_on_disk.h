// The disc as a file on disk: the data track of a raw image, a cue sheet's or CloneCD's track
// file, or the track a CHD was extracted to.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/disc_file.h"
#include "platform/files.h"

class Disc_file_on_disk final : public Disc_file {
  public:
    // Opens an existing regular file. Throws the not-a-regular-file message (a folder, FIFO or
    // device is refused before it is opened, so a FIFO never blocks), "Cannot open the file:
    // PATH", or "Cannot read the image: PATH" when its size cannot be read. path is UTF-8 text.
    Disc_file_on_disk(const std::string& path, Open_mode mode);

    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override;

    // The writes of a job in place, which only this file takes: whole transfers at an offset
    // (false when not every byte could be written), a sync that makes them durable (false when
    // the system reports a failure), and a lock on the whole file without waiting (false when
    // another job holds one that excludes it; held until the file is closed).
    bool write_at(uint64_t offset, std::span<const uint8_t> in);
    bool sync();
    bool try_lock(Lock_kind kind);

    // For the undo journal, which lies beside the file and puts it back through its handle.
    const std::string& path() const { return path_; }
    const File_handle& handle() const { return handle_; }

  private:
    std::string path_;
    File_handle handle_;
    // Taken once: the jobs write only inside the file, never past its end.
    uint64_t size_ = 0;
};
