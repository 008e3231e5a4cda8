/*
 * Gives the tests scratch folders and a way to run command-line tools, hiding the differences
 * between Windows and POSIX. A command is built as one string, its paths and arguments passed
 * through shell_quote, and run_command reduces the outcome to one status that the sample tool's
 * callers turn into exceptions. Temp_folder owns its directory from construction to destruction,
 * so paths inside it are good only for its lifetime.
 */
#include "support/test_image.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

#include "image/paths.h"
#include "support/chd_fixture.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace krv_test {
namespace {

std::string unique_suffix() {
    // The process id keeps concurrent test programs apart, the salt covers a process id used again
    // later, and the counter separates calls within one process, from any thread.
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
#if defined(_WIN32)
    const long process = _getpid();
#else
    const long process = static_cast<long>(getpid());
#endif
    return std::to_string(process) + "-" + std::to_string(salt) + "-" +
           std::to_string(counter.fetch_add(1));
}

}  // namespace

Temp_folder::Temp_folder(const std::string& tag) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / (tag + "-" + unique_suffix());
        std::error_code error;
        // False also when the folder already exists, so an existing one is never adopted and later
        // deleted; the next attempt has a new suffix.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("Cannot create a temporary folder under " + base.string());
}

Temp_folder::~Temp_folder() {
    // The error_code overloads report failures without throwing, which a destructor must not do; a
    // folder that cannot be removed is left behind.
    std::error_code error;
    // Tests may leave read-only files behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // Rights are added before the iterator advances, so a closed folder is opened up before
        // the walk descends into it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, error);
}

std::string Temp_folder::text() const {
    return path_to_utf8(path_);
}

std::filesystem::path Temp_folder::write_text(const std::string& name,
                                              const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    write_file_text(file, text);
    return file;
}

std::filesystem::path sample_tool_path() {
#if defined(_WIN32)
    return std::filesystem::path(KRV_BIN_DIR) / "krv-sample.exe";
#else
    return std::filesystem::path(KRV_BIN_DIR) / "krv-sample";
#endif
}

std::string shell_quote(const std::string& text) {
#if defined(_WIN32)
    return "\"" + text + "\"";
#else
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot appear inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
#endif
}

int run_command(const std::string& command_line) {
    const int status = std::system(command_line.c_str());
#if defined(_WIN32)
    return status;
#else
    // On POSIX std::system returns a wait status, not an exit code. A command that could not be
    // started, or was ended by a signal, gives -1; the shell's 127 for a command not found passes
    // through, and have_chdman relies on it.
    if (status == -1 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
#endif
}

std::filesystem::path make_sample_image(const std::filesystem::path& folder,
                                        const std::string& name) {
    const std::filesystem::path image = folder / name;
    const std::string command = shell_quote(sample_tool_path().string()) + " " +
                                shell_quote(image.string()) + " > " +
#if defined(_WIN32)
                                "NUL";
#else
                                "/dev/null";
#endif
    const int status = run_command(command);
    // The file is checked as well, so a zero status without an image still counts as failure.
    if (status != 0 || !std::filesystem::exists(image)) {
        throw std::runtime_error("krv-sample failed with status " + std::to_string(status) +
                                 " for " + image.string());
    }
    return image;
}

void make_sample_chd(const std::filesystem::path& chd) {
    // Holds the .bin and .cue only until chdman has read them; the folder goes away on return and
    // also when either tool throws.
    const Temp_folder source("krv-chd-source");
    run_sample_tool({(source / "disc.bin").string(), "--cue"});
    run_chdman({"createcd", "-i", (source / "disc.cue").string(), "-o", chd.string()});
}

void run_sample_tool(const std::vector<std::string>& arguments) {
    std::string command = shell_quote(sample_tool_path().string());
    for (const auto& argument : arguments) {
        command += " " + shell_quote(argument);
    }
#if defined(_WIN32)
    command += " > NUL";
#else
    command += " > /dev/null";
#endif
    // Only standard output was discarded, so the tool's error messages still reach the test log.
    const int status = run_command(command);
    if (status != 0) {
        throw std::runtime_error("krv-sample failed with status " + std::to_string(status) + ": " +
                                 command);
    }
}

bool running_as_root() {
#if defined(_WIN32)
    return false;
#else
    // The effective user is the one file access is checked against; root passes permission bits
    // that stop other users.
    return geteuid() == 0;
#endif
}

std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no exception";
}

}  // namespace krv_test
