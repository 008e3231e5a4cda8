// The user-facing texts of the file layer; the layers above reuse them. Every path goes
// through escaped_text, so that no name can forge a line of output.
#pragma once

#include <string>

#include "files/escaped_text.h"

inline std::string cannot_open_message(const std::string& path) {
    return "Cannot open the file: " + escaped_text(path);
}

inline std::string cannot_write_file_message(const std::string& path) {
    return "Cannot write the file: " + escaped_text(path);
}

inline std::string not_regular_file_message(const std::string& path) {
    return "The file: \"" + escaped_text(path) + "\" is not a regular file.";
}

// A Windows program (an emulator, an editor, a virus scanner) holds the file open and does not
// share it.
inline std::string file_held_message(const std::string& path) {
    return "The file \"" + escaped_text(path) +
           "\" is open in another program; close it and run again.";
}
