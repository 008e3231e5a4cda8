// The user-facing texts of the file layer; the layers above reuse them.
#pragma once

#include <string>

inline std::string cannot_open_message(const std::string& path) {
    return "Cannot open the file: " + path;
}

inline std::string cannot_write_file_message(const std::string& path) {
    return "Cannot write the file: " + path;
}

inline std::string not_regular_file_message(const std::string& path) {
    return "The file: \"" + path + "\" is not a regular file.";
}
