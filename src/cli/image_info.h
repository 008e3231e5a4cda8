// What `krvrand info` reports about an image: the check and where the five data files lie.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <optional>

#include "image/image_forms.h"
#include "image/image_progress.h"

struct Image_file_info {
    std::string name;    // "ENEMYSET.BIN"
    uint16_t index = 0;  // in the file table
    uint32_t first_sector = 0;
    uint16_t sectors = 0;
    uint64_t bytes = 0;  // sectors * 2048, the length of the exported file
    uint32_t records = 0;
};

struct Image_info {
    std::string format;         // what the image layer found, as the "Format: " line says it
    uint64_t check_offset = 0;  // where the check text lies in the data track's file
    std::vector<Image_file_info> files;
    // An interrupted job put back before the image was read: what the user is told of it.
    std::optional<std::string> notice;
};

// Resolves and opens the image read-only, checks it and reads the five extents. Throws the
// image's messages ("Cannot open the file: ", the check message, "Cannot read the image: ",
// the messages for forms the jobs cannot take).
Image_info read_image_info(const std::string& image_path, const Image_progress& progress = {},
                           Image_form_table forms = image_forms());

// The format line, one line for the check, then one line per file.
void print_image_info(std::ostream& out, const std::string& image_path, const Image_info& info);
