// The lines of a configuration file, as the two readers of the randomizers take them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

// Calls read(line) for every line of the file that holds more than white space; a missing file
// has no lines. When read throws std::logic_error (std::stoi's "stoi"), the job fails with
// "Bad line N in PATH: "TEXT"" instead. Throws the file layer's messages for a file that
// is there but cannot be read or is no regular file.
void for_each_config_line(const std::filesystem::path& config_file,
                          const std::function<void(const std::string&)>& read);

std::string bad_config_line_message(std::size_t number, const std::filesystem::path& config_file,
                                    const std::string& text);
