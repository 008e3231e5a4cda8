/*
 * Converts through std::u8string, which std::filesystem reads as UTF-8 on every platform, whereas
 * plain char text depends on the platform's own encoding.
 */
#include "image/paths.h"

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path data_file_path(const std::string& folder, const std::string& key) {
    // Keys carry the leading backslash of the game's own naming ("\ENEMYSET.BIN").
    std::string name = key;
    // Only one separator is dropped. Left in place, a leading '/' would make operator/ discard the
    // folder.
    if (!name.empty() && (name.front() == '\\' || name.front() == '/')) {
        name.erase(0, 1);
    }
    return path_from_utf8(folder) / path_from_utf8(name);
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}
