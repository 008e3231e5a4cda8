// CHDs made by chdman itself, the reference the core's CHD reader is compared with:
//
//   if (!krv_test::have_chdman()) GTEST_SKIP();
//   krv_test::run_chdman({"createcd", "-i", cue, "-o", chd, "-c", "cdlz"});
//   const krv_test::Extracted_cd cd = krv_test::extract_cd(chd);   // its .bin and .cue
//
// Each function throws std::runtime_error naming the command when chdman fails.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace krv_test {

// chdman found and able to start (a stale link or a missing library gives 127).
bool have_chdman();

// Runs chdman with arguments, each quoted for the shell; its output goes nowhere.
void run_chdman(const std::vector<std::string>& arguments);

// What chdman extractcd writes for a CHD: every track into one .bin, and the cue sheet.
struct Extracted_cd {
    Bytes bin;
    std::string cue;
};
Extracted_cd extract_cd(const std::filesystem::path& chd);

}  // namespace krv_test
