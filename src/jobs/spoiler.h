// What a randomization changed, record by record, for the player to look up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jobs/set_options.h"

struct File_changes {
    std::string name;      // "ENEMYSET.BIN"
    uint32_t records = 0;  // the model's counted records that reached their target
    uint32_t changed_records = 0;
    // One line per changed record, e.g. "DATA4000.BIN domain 5: music 3 -> 7".
    std::vector<std::string> lines;
};

class Spoiler {
  public:
    // Copies the buffers of the mapped models; call once they are loaded.
    void snapshot(const Models_map& models);
    // How many bytes of a model's buffer reach the target (the image's extent); none: all.
    using Reach = std::function<std::size_t(const Entity_model&)>;
    // Compares every mapped model with its copy, in map order; only records that lie whole
    // inside the reached bytes count (record_spans).
    std::vector<File_changes> compare(const Models_map& models, const Reach& reach = {}) const;

  private:
    std::map<std::string, std::vector<uint8_t>> before_;
};

// The whole spoiler: the option log, then one section per file.
std::string spoiler_text(const std::string& option_log, const std::vector<File_changes>& changes);

// Writes text to path whole (a character device or pipe directly). Throws "Cannot open the
// file: <path>", "Cannot write the file: <path>" or the not-a-regular-file message.
void write_text_file(const std::filesystem::path& path, const std::string& text);
