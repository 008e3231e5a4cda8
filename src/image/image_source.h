// What the user picked, resolved to the raw file that holds the game's data track and the way
// its sectors lie there.
#pragma once

#include <span>
#include <string>

#include "image/sector_geometry.h"

class Disc_file;
struct Image_form;

struct Image_source {
    const Image_form* form = nullptr;  // the row that took the pick
    std::string picked;                // the path as the user gave it
    std::string data_path;             // the file of the data track (for a CHD: the CHD itself)
    Sector_geometry geometry;
};

// A raw 2352-byte image at path, taken as it is.
Image_source raw_image_source(const std::string& path);

// Looks at the file's content first and its name second, trying the forms in their order.
// Throws std::runtime_error with the message that says what the file is and what to do when no
// job can work on it; reads only. A file no form takes passes as a raw image: the jobs' own
// check still decides whether it is the game's disc.
Image_source resolve_image_source(const std::string& picked,
                                  std::span<const Image_form* const> forms);
Image_source resolve_image_source(const std::string& picked);

// What `krvrand info` says after "Format: ", from the disc the pick opened as.
std::string format_description(const Image_source& source, const Disc_file& disc);
