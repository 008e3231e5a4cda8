// What `krvrand info` reports about an image: the check and where the five data files lie.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct Image_file_info {
    std::string name;    // "ENEMYSET.BIN"
    uint16_t index = 0;  // in the file table
    uint32_t first_sector = 0;
    uint16_t sectors = 0;
    uint64_t bytes = 0;  // sectors * 2048, the length of the exported file
    uint32_t records = 0;
};

// Opens the image read-only, checks it and reads the five extents. Throws the image's
// messages ("Cannot open the file: ", the check message, "Cannot read the image: ").
std::vector<Image_file_info> read_image_info(const std::string& image_path);

// One line for the check, then one line per file.
void print_image_info(std::ostream& out, const std::string& image_path,
                      const std::vector<Image_file_info>& files);
