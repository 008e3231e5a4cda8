// Runs the real krvrand as a separate process and looks at what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_image.h"

namespace e2e {

namespace fs = std::filesystem;
using krv_test::lines_of;
using krv_test::read_file_text;
using krv_test::running_as_root;
using krv_test::snapshot;
using krv_test::Tree;

struct Cli_run {
    int status = -1;
    std::string out;
    std::string err;
};

inline fs::path krvrand_path() {
    return fs::path(KRV_BIN_DIR) / "krvrand";
}

// A copy of krvrand in folder, where nothing of the build lies beside it; the copy's path.
inline fs::path krvrand_copy_in(const fs::path& folder) {
    const fs::path copy = folder / "krvrand";
    fs::copy_file(krvrand_path(), copy);
    fs::permissions(copy, fs::perms::owner_all);
    return copy;
}

// The message of a job refused a read-only image, and what to do on the next line: only the
// randomize job names the outputs that leave the image alone.
inline std::string make_writable(const std::string& message, const std::string& command) {
    return message + "\nThe image is read-only; make it writable" +
           (command == "randomize" ? ", or use --output or --ppf." : ".");
}

// Runs krvrand with arguments in working_dir; standard output and error are captured through
// files in a folder of their own, so they never show up in the folders a test compares.
// search_path, when given, becomes krvrand's PATH (where it looks for chdman).
inline Cli_run run_krvrand(const std::vector<std::string>& arguments, const fs::path& working_dir,
                           const std::string& search_path = "") {
    const krv_test::Temp_folder io("krv-e2e-io");
    std::string line =
        "cd " + krv_test::shell_quote(working_dir.string()) + " && " +
        (search_path.empty() ? "" : "PATH=" + krv_test::shell_quote(search_path) + " ") +
        krv_test::shell_quote(krvrand_path().string());
    for (const auto& argument : arguments) {
        line += " " + krv_test::shell_quote(argument);
    }
    line += " >" + krv_test::shell_quote((io / "out").string()) + " 2>" +
            krv_test::shell_quote((io / "err").string());
    Cli_run run;
    run.status = krv_test::run_command(line);
    run.out = read_file_text(io / "out");
    run.err = read_file_text(io / "err");
    return run;
}

// Where a data file of the five lies in the image, as `krvrand info` tells it.
struct Extent {
    uint32_t first_sector = 0;
    uint32_t sectors = 0;
    uint32_t records = 0;
};

inline std::map<std::string, Extent> extents_from_info(const std::string& info_out) {
    std::map<std::string, Extent> extents;
    for (const auto& line : lines_of(info_out)) {
        char name[32] = {};
        unsigned index = 0, first = 0, sectors = 0, records = 0;
        unsigned long long bytes = 0;
        if (std::sscanf(line.c_str(),
                        "%31[A-Z0-9.]: index %u, first sector %u, sectors %u, bytes %llu, "
                        "records %u",
                        name, &index, &first, &sectors, &bytes, &records) == 6) {
            extents[name] = {first, sectors, records};
        }
    }
    return extents;
}

// A sample image and its exported data folder in a fresh temporary folder:
//   root/sample.bin, root/DATAFILE/, root/work/ (the working directory of the runs).
class Sample_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        image_ = krv_test::make_sample_image(root_.path());
        data_ = root_ / "DATAFILE";
        work_ = root_ / "work";
        fs::create_directories(data_);
        fs::create_directories(work_);
        const Cli_run run = run_krvrand({"export", "--image", image(), "--data", data()}, work_);
        ASSERT_EQ(run.status, 0) << run.err;
        original_image_ = krv_test::read_file_bytes(image_);
    }

    std::string image() const { return image_.string(); }
    std::string data() const { return data_.string(); }
    std::string data_file(const std::string& name) const { return (data_ / name).string(); }
    Cli_run run(const std::vector<std::string>& arguments) const {
        return run_krvrand(arguments, work_);
    }

    krv_test::Temp_folder root_{"krv-e2e"};
    fs::path image_;
    fs::path data_;
    fs::path work_;
    krv_test::Bytes original_image_;
};

// The arguments of head followed by those of tail.
inline std::vector<std::string> joined(std::vector<std::string> head,
                                       const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace e2e
