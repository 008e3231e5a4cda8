// A CHD's tracks as files a new image holds: a cue sheet with one .bin a track, or one raw
// .bin of every track, read from the CHD itself as a job writes them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/chd_disc_file.h"
#include "image/image_forms.h"

// "STEM.bin" for one track, "STEM (Track NN).bin" for several, then NEW: the cue sheet that
// names them, each track as the CHD describes it. The first MODE2_RAW track is the data track.
New_image_plan chd_cue_plan(std::shared_ptr<const Chd_disc_file> chd,
                            const std::filesystem::path& new_image);

// NEW alone: every track's bytes one after the other, the data track first, as a raw image.
New_image_plan chd_bin_plan(std::shared_ptr<const Chd_disc_file> chd,
                            const std::filesystem::path& new_image);

// Where the track's INDEX 01 lies in its file of a cue set, in frames: after its pregap where
// the CHD holds that, else at the start.
uint64_t chd_track_start_frame(const Chd_track& track);

// The cue sheet of the tracks, each in the file of that name.
std::string chd_cue_text(const std::vector<Chd_track>& tracks,
                         const std::vector<std::string>& file_names);
