// Building zip archives and packs from a folder, reproducibly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Zip_entry {
    std::string name;  // '/' separated
    std::vector<uint8_t> bytes;
};

// A deflated zip archive of the entries in the given order. Timestamps and attributes are
// fixed, so the same entries always give the same bytes. Throws std::runtime_error when there
// is no entry or libzip fails.
std::vector<uint8_t> make_zip(const std::vector<Zip_entry>& entries);

// Every regular file below folder, named relative to it with '/', sorted by name. Files and
// folders whose name starts with '.' are left out. Throws "Not a folder: " + folder, or
// "Entry names differ only in letter case: " + names (the pack ignores case).
std::vector<Zip_entry> folder_entries(const std::filesystem::path& folder);

// Zips folder and enciphers it into destination.
void build_pack(const std::filesystem::path& folder, const std::filesystem::path& destination);
