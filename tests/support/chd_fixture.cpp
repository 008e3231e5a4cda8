/*
 * Drives chdman through the shell: a nonzero exit status becomes an exception, and an extraction
 * passes through a temporary folder whose files are read into memory.
 */
#include "support/chd_fixture.h"

#include <stdexcept>

#include "support/test_image.h"

namespace krv_test {

bool have_chdman() {
    return run_command("chdman > /dev/null 2>&1") != 127;
}

void run_chdman(const std::vector<std::string>& arguments) {
    std::string line = "chdman";
    for (const auto& argument : arguments) {
        line += " " + shell_quote(argument);
    }
    if (run_command(line + " > /dev/null 2>&1") != 0) {
        throw std::runtime_error("chdman failed: " + line);
    }
}

Extracted_cd extract_cd(const std::filesystem::path& chd) {
    const Temp_folder out("krv-chd-extract");
    run_chdman({"extractcd", "-i", chd.string(), "-o", (out / "x.cue").string(), "-ob",
                (out / "x.bin").string()});
    // Both files are read while out still exists; its destructor removes the folder once the
    // result is built.
    return {read_file_bytes(out / "x.bin"), read_file_text(out / "x.cue")};
}

}  // namespace krv_test
