// The steps of MAME's chdman that writing a CHD needs: the core reads CHDs itself.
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
};

// Every step throws "chdman failed: " and chdman's last line on standard error when chdman
// fails, and Job_cancelled (killing chdman) when progress asks for a Cancel.
class Chdman {
  public:
    Chdman(std::filesystem::path program, Image_progress progress, std::string image_path)
        : program_(std::move(program)),
          progress_(std::move(progress)),
          image_path_(std::move(image_path)) {}

    void create(const std::filesystem::path& cue, const std::filesystem::path& chd,
                const Chd_info& like) const;
    void verify(const std::filesystem::path& chd) const;

  private:
    std::string run(const std::string& stage, const std::vector<std::string>& arguments) const;

    std::filesystem::path program_;
    Image_progress progress_;
    std::string image_path_;  // the CHD the user picked, for the Cancel message
};
