/*
 * Writes runs in order, checking each against the length taken at the start.
 */
#include "image/disc_patch.h"

#include <cerrno>
#include <stdexcept>

#include "image/image_errors.h"

int write_patch_runs(const File_handle& file, const Disc_patch& patch) {
    const int64_t size = file.size();
    for (const Raw_run& run : patch.runs) {
        if (size < 0 || run.offset + run.after.size() > static_cast<uint64_t>(size)) {
            throw std::runtime_error(change_outside_track_message);
        }
        if (!file.write_at(run.offset, run.after)) {
            // Falls back to EIO so that a failed write never returns 0, which means success.
            return errno != 0 ? errno : EIO;
        }
    }
    return 0;
}
