// Paths as the UTF-8 text that the messages show.
#pragma once

#include <filesystem>
#include <string>

inline std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
