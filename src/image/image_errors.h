// The user-facing texts of the image and data-file failures.
#pragma once

#include <string>

inline std::string cannot_open_message(const std::string& path) {
    return "Cannot open the file: " + path;
}

inline std::string not_korvane_image_message(const std::string& path) {
    return "The file: \"" + path + "\" is not Korvane Image File!!";
}

inline std::string cannot_read_image_message(const std::string& path) {
    return "Cannot read the image: " + path;
}

inline std::string cannot_write_image_message(const std::string& path) {
    return "Cannot write the image: " + path;
}

inline std::string cannot_write_file_message(const std::string& path) {
    return "Cannot write the file: " + path;
}
