/*
 * Presents the first MODE2_RAW track of a CHD as a disc, and throws for a CHD without one.
 */
#include "image/chd_disc_file.h"

#include <stdexcept>

#include "image/image_errors.h"

namespace {

std::size_t first_mode2_raw_track(const Chd_reader& reader, const std::string& path) {
    const auto& tracks = reader.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].mode2_raw()) {
            return i;
        }
    }
    throw std::runtime_error(not_korvane_image_message(path));
}

}  // namespace

// reader_ reads through *source_ and data_track_ searches reader_'s tracks, so the members must
// stay declared in this order.
Chd_disc_file::Chd_disc_file(std::unique_ptr<Disc_file> source, std::string path)
    : source_(std::move(source)),
      reader_(*source_, path),
      data_track_(first_mode2_raw_track(reader_, path)) {}
