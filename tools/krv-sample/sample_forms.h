// The forms in which players hold a disc image, written around the sample disc: a cue sheet
// beside the image, a data track followed by an audio track in one file or in two, a CloneCD
// set, and sectors with subchannel bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sample_disc.h"

namespace sample {

enum class Sample_form { plain, cue, multitrack, split_tracks, clone_cd };

// Length of the sample's audio track in sectors (two seconds).
inline constexpr uint32_t audio_track_sectors = 150;

struct Sample_request {
    std::filesystem::path output;  // the image, or for split tracks the name the set is made from
    Sample_form form = Sample_form::plain;
    bool subchannel = false;  // 2448-byte sectors
};

// Writes every file of the form; returns them, the data track first. Throws
// std::runtime_error with "Cannot write the file: <path>" when one cannot be written.
std::vector<std::filesystem::path> write_sample(const Sample_request& request,
                                                const Sample_disc& disc);

}  // namespace sample
