// Whole files as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Throws std::runtime_error "Cannot open the file: " + path, or the not-a-regular-file message.
std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path);
// Replaces the file whole (temporary file and rename). Throws "Cannot open the file: " or
// "Cannot write the file: ".
void write_file_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
