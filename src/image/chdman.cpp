/*
 * Runs chdman as a child process, one command a call, and turns its error lines into progress or a
 * failure's reason. create and verify only put the arguments together; run starts the process,
 * passes on a Cancel and either returns the output or throws.
 */
#include "image/chdman.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "image/image_errors.h"
#include "image/paths.h"
#include "platform/process.h"

namespace {

constexpr char percent_mark[] = "% complete";
// chdman ends every failure with this line; the line before it says what went wrong.
constexpr char fatal_error_line[] = "Fatal error occurred";

// "Compressing, 45.3% complete... (ratio=40.1%)" -> 45.3; none when the line tells no share.
bool percent_of(const std::string& line, double& percent) {
    const std::size_t mark = line.find(percent_mark);
    if (mark == std::string::npos) {
        return false;
    }
    // Walks back from the mark over digits and dots: in "Compressing, 45.3% complete" it stops
    // after the blank, leaving "45.3". A mark with no number before it leaves percent unset.
    std::size_t start = mark;
    while (start > 0 &&
           (std::isdigit(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '.')) {
        --start;
    }
    if (start == mark) {
        return false;
    }
    percent = std::strtod(line.substr(start, mark - start).c_str(), nullptr);
    return true;
}

}  // namespace

std::string Chdman::run(const std::string& stage, const std::vector<std::string>& arguments) const {
    if (progress_.cancel_requested()) {
        throw Job_cancelled(job_cancelled_message(image_path_));
    }
    std::vector<std::string> argv{path_to_utf8(program_)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process_watch watch;
    std::string reason;
    watch.on_error_line = [&](const std::string& line) {
        double percent = 0;
        if (percent_of(line, percent)) {
            progress_.tell(stage, percent);
        } else if (line.rfind(fatal_error_line, 0) != 0) {
            // Each such line replaces the one before, so at the end reason holds the last line
            // that is neither progress nor the closing fatal line.
            reason = line;
        }
    };
    watch.stop = [&] { return progress_.cancel_requested(); };
    progress_.tell(stage, 0);
    const Process_result result = run_process(program_, argv, watch);
    // Tested before success, so that a Cancel is not reported as a chdman failure.
    if (result.stopped) {
        throw Job_cancelled(job_cancelled_message(image_path_));
    }
    if (!result.succeeded()) {
        // A process that did not exit by itself, or gave no reason, is reported with the result's
        // last error line instead.
        const bool said_why = result.exited && !reason.empty();
        throw std::runtime_error(chdman_failed_message(said_why ? reason : result.last_error_line));
    }
    progress_.tell(stage, 100);
    return result.output;
}

void Chdman::create(const std::filesystem::path& cue, const std::filesystem::path& chd,
                    const Chd_info& like) const {
    run("Compressing", {"createcd", "-i", path_to_utf8(cue), "-o", path_to_utf8(chd), "-c",
                        like.codecs, "-hs", std::to_string(like.hunk_bytes)});
}

void Chdman::verify(const std::filesystem::path& chd) const {
    run("Verifying", {"verify", "-i", path_to_utf8(chd)});
}
