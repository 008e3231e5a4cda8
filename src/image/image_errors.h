// The user-facing texts of the image layer: opening, reading and writing the image, its file
// table and the undo journal of an interrupted job.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_messages.h"

inline std::string not_korvane_image_message(const std::string& path) {
    return "The file: \"" + path + "\" is not Korvane Image File!!";
}

inline std::string cannot_read_image_message(const std::string& path) {
    return "Cannot read the image: " + path;
}

inline std::string cannot_write_image_message(const std::string& path) {
    return "Cannot write the image: " + path;
}

inline std::string image_in_use_message(const std::string& path) {
    return "The image \"" + path + "\" is in use by another job.";
}

inline std::string damaged_file_table_message(const std::string& path, const std::string& name,
                                              uint64_t first_sector, uint64_t last_sector) {
    return "The file table of \"" + path + "\" is damaged: " + name + " lies at sectors " +
           std::to_string(first_sector) + " to " + std::to_string(last_sector) + ".";
}

inline std::string image_put_back_message(const std::string& path) {
    return "The last job on \"" + path +
           "\" was interrupted; the image was put back as it was before that job.";
}

inline std::string journal_mismatch_message(const std::string& journal, const std::string& path) {
    return "The undo journal \"" + journal + "\" does not match \"" + path +
           "\"; the image was not changed.";
}

inline std::string make_image_writable_message(const std::string& path) {
    return "The last job on \"" + path +
           "\" was interrupted; make the image writable so that it can be put back.";
}
