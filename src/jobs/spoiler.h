// What a randomization changed, record by record, for the player to look up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "jobs/set_options.h"

struct File_changes {
    std::string name;      // "ENEMYSET.BIN"
    uint32_t records = 0;  // the model's record count
    uint32_t changed_records = 0;
    // One line per changed record, e.g. "DATA4000.BIN domain 5: music 3 -> 7".
    std::vector<std::string> lines;
};

class Spoiler {
  public:
    // Copies the buffers of the mapped models; call once they are loaded.
    void snapshot(const Models_map& models);
    // Compares every mapped model with its copy, in map order.
    std::vector<File_changes> compare(const Models_map& models) const;

  private:
    std::map<std::string, std::vector<uint8_t>> before_;
};

// The whole spoiler: the option log, then one section per file.
std::string spoiler_text(const std::string& option_log, const std::vector<File_changes>& changes);

// Writes text to path, replacing the file. Throws "Cannot open the file: <path>".
void write_text_file(const std::filesystem::path& path, const std::string& text);
