// Which file a name or an open handle reaches: its device and file number, the same for every
// hard link and symbolic link to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct File_identity {
    uint64_t device = 0;
    uint64_t file_number = 0;

    bool operator==(const File_identity&) const = default;
};

// Nothing when the system cannot tell (a closed handle, a missing file).
std::optional<File_identity> file_identity(int fd);
std::optional<File_identity> file_identity(const std::filesystem::path& path);
