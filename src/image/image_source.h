// What the user picked, resolved to the raw file that holds the game's data track and the way
// its sectors lie there.
#pragma once

#include <string>

#include "image/sector_geometry.h"

enum class Image_format { raw_2352, raw_2448, cue_sheet, clone_cd, chd };

struct Image_source {
    Image_format format = Image_format::raw_2352;
    std::string picked;     // the path as the user gave it
    std::string data_path;  // the raw file of the data track (for a CHD: the CHD itself)
    Sector_geometry geometry;
};

// A raw 2352-byte image at path, taken as it is.
Image_source raw_image_source(const std::string& path);

// Looks at the file's content first and its name second. Throws std::runtime_error with the
// message that says what the file is and what to do when no job can work on it; reads only.
// A raw image passes through unchecked here: the jobs' own check still decides whether it is
// the game's disc.
Image_source resolve_image_source(const std::string& picked);

// What `krvrand info` says after "Format: ".
std::string format_description(const Image_source& source);
