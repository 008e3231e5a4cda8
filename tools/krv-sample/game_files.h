// The game files of the sample disc: the executable with its file table and the five data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_writer.h"

namespace sample {

struct Data_file {
    std::string name;    // "ENEMYSET.BIN"
    uint16_t index = 0;  // entry of the game's file table
    Bytes bytes;         // whole extent: a multiple of 2048 bytes, padding included
    uint32_t lba = 0;    // set when the disc is laid out
};

// The five data files, in the order they are placed on the disc.
std::vector<Data_file> make_data_files();

// The executable (318 sectors of user data) whose file table points at the data files.
Bytes make_executable(const std::vector<Data_file>& files);

// The boot configuration that names the executable.
Bytes make_system_cnf();

}  // namespace sample
