// Helpers shared by the core test suites: temporary folders, the sample image, running tools.
//
//   krv_test::Temp_folder folder;                       // fresh, empty, removed at scope end
//   auto image = krv_test::make_sample_image(folder.path());   // folder / "sample.bin"
//   auto bytes = krv_test::read_file_bytes(image);
//
// Every function throws std::runtime_error with a readable message when it cannot do its job.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"

namespace krv_test {

// A new, empty folder under the system's temporary folder with a unique name; it is removed
// with everything inside it when the object goes out of scope.
class Temp_folder {
  public:
    explicit Temp_folder(const std::string& tag = "krv-test");
    ~Temp_folder();
    Temp_folder(const Temp_folder&) = delete;
    Temp_folder& operator=(const Temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / name
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The folder as UTF-8 text, as the jobs take paths.
    std::string text() const;
    // Writes text byte for byte into path() / name and returns that path.
    std::filesystem::path write_text(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

// Runs KRV_BIN_DIR/krv-sample to write the sample image folder / name and returns its path.
// The image is the same bytes on every call.
std::filesystem::path make_sample_image(const std::filesystem::path& folder,
                                        const std::string& name = "sample.bin");

// Runs krv-sample with arguments (the output path first, then options such as "--cue");
// throws when it fails.
void run_sample_tool(const std::vector<std::string>& arguments);

// Writes the sample image as a cue sheet set and turns it into the CHD chd with chdman;
// throws when either fails.
void make_sample_chd(const std::filesystem::path& chd);

// The path of the krv-sample executable.
std::filesystem::path sample_tool_path();

// Runs a shell command line and returns its exit status (-1 when it could not run).
// Arguments are to be passed through shell_quote.
int run_command(const std::string& command_line);
std::string shell_quote(const std::string& text);

// chmod cannot take rights away from root, so cases that need it only run for other users.
bool running_as_root();

// The message of the std::runtime_error that action throws; "no exception" when it throws none.
std::string error_of(const std::function<void()>& action);

}  // namespace krv_test
