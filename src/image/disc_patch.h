// What a job changes on a disc, and the sinks that apply it: in place through the undo
// journal, a new image, a PPF patch, a download in the browser.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "image/sector.h"  // Raw_run
#include "image/sector_geometry.h"
#include "platform/files.h"

// Runs of raw bytes of the data track's file, as they are and as the job makes them
// (Sector::patch_sectors: whole sectors, changed ones with fresh codes): offsets are file
// offsets in that file, in ascending order, none overlapping; a run whose bytes do not change
// is left out.
struct Disc_patch {
    Sector_geometry geometry;  // how the sectors lie in the data track's file
    uint64_t disc_size = 0;    // the data track file's length
    std::vector<Raw_run> runs;
};

class Patch_sink {
  public:
    virtual ~Patch_sink() = default;
    // Applies the whole patch, or throws std::runtime_error with the user's message and leaves
    // every file as it was.
    virtual void apply(const Disc_patch& patch) = 0;
};

// A sink that writes a job's output: what it reads and writes are known and checked before the
// job writes anything.
class Output_sink : public Patch_sink {
  public:
    // The files it reads besides the pick, and the names it writes (the one the user gave
    // first); none for the pick itself, which the job checks on its own.
    virtual std::vector<std::filesystem::path> inputs() const = 0;
    virtual std::vector<std::filesystem::path> outputs() const = 0;
    // Before anything is written: its names free (or to be replaced), its folder there, room
    // enough. Throws the message.
    virtual void check() const = 0;
};

// Writes the patch's runs into a copy of the data track's file. Returns 0, or the errno of a
// failed write; throws change_outside_track_message for a run past the file's end.
int write_patch_runs(const File_handle& file, const Disc_patch& patch);
