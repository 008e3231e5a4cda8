// A PPF reader for the tests, written from the format and sharing nothing with the program's
// writer: it applies a patch the way an emulator does, and checks every field as it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krv_test {

struct Ppf_record {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
};

struct Ppf_file {
    std::string description;  // the 50 bytes of the header's description field
    int image_type = -1;
    int block_check = -1;
    int undo_data = -1;
    std::vector<Ppf_record> records;
};

// Reads a PPF 3.0 file (with or without its 1024-byte check block and undo bytes, as the format
// allows). Throws std::runtime_error saying what is wrong with it.
Ppf_file read_ppf(const std::vector<uint8_t>& patch);

// Applies patch to image (a 2352-byte-sector image from the data track's start), as an emulator
// does. Throws when a record reaches past the image.
void apply_ppf(std::vector<uint8_t>& image, const std::vector<uint8_t>& patch);

}  // namespace krv_test
