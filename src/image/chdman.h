// The steps of MAME's chdman that a job on a CHD image needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image_progress.h"

// What a new CHD must share with the original: its codecs and hunk size.
struct Chd_info {
    std::string codecs;  // "cdlz,cdzl,cdfl", or "none"
    uint64_t hunk_bytes = 0;
    uint64_t logical_bytes = 0;  // the disc's size once extracted, subchannel room included
};

// Reads chdman's `info` output. Throws "chdman failed: " when a field is missing.
Chd_info parse_chd_info(const std::string& info_output);

// Every step throws "chdman failed: " and chdman's last line on standard error when chdman
// fails, and Job_cancelled (killing chdman) when progress asks for a Cancel.
class Chdman {
  public:
    Chdman(std::filesystem::path program, Image_progress progress, std::string image_path)
        : program_(std::move(program)),
          progress_(std::move(progress)),
          image_path_(std::move(image_path)) {}

    Chd_info info(const std::filesystem::path& chd) const;
    // Writes the disc as a cue sheet and one raw file holding every track.
    void extract(const std::filesystem::path& chd, const std::filesystem::path& cue,
                 const std::filesystem::path& bin) const;
    void create(const std::filesystem::path& cue, const std::filesystem::path& chd,
                const Chd_info& like) const;
    void verify(const std::filesystem::path& chd) const;

  private:
    std::string run(const std::string& stage, const std::vector<std::string>& arguments) const;

    std::filesystem::path program_;
    Image_progress progress_;
    std::string image_path_;  // the CHD the user picked, for the Cancel message
};
