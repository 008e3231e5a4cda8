// Paths given as UTF-8 text, as the window and the command line hold them.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path path_from_utf8(const std::string& text);
std::string path_to_utf8(const std::filesystem::path& path);

// A data file inside a folder, from its map key ("\ENEMYSET.BIN"): folder / "ENEMYSET.BIN".
std::filesystem::path data_file_path(const std::string& folder, const std::string& key);

// The folder a file lies in: its parent, or "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& path);
