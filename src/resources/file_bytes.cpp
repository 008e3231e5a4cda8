/*
 * Passes whole-file reads and writes straight to the shared file helpers, whose exceptions reach
 * the caller.
 */
#include "resources/file_bytes.h"

#include "files/whole_file.h"

std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path) {
    return read_whole_file(path);
}

void write_file_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    write_whole_file(path, std::span<const uint8_t>(bytes));
}
