#include "image/chdman.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "image/image_errors.h"
#include "platform/process.h"

namespace {

constexpr char codecs_field[] = "Compression:";
constexpr char hunk_field[] = "Hunk Size:";
constexpr char logical_field[] = "Logical size:";
constexpr char percent_mark[] = "% complete";
// chdman ends every failure with this line; the line before it says what went wrong.
constexpr char fatal_error_line[] = "Fatal error occurred";

// The value after a field name on its line: "Hunk Size:    19,584 bytes" -> "19,584 bytes".
std::string field_value(const std::string& text, const std::string& field) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(field, 0) == 0) {
            const std::size_t start = line.find_first_not_of(' ', field.size());
            return start == std::string::npos ? "" : line.substr(start);
        }
    }
    throw std::runtime_error(chdman_failed_message("no \"" + field + "\" in its info"));
}

// "19,584 bytes" -> 19584
uint64_t number_of(const std::string& text) {
    uint64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint64_t>(c - '0');
            any = true;
        } else if (c != ',') {
            break;
        }
    }
    if (!any) {
        throw std::runtime_error(chdman_failed_message("no number in \"" + text + "\""));
    }
    return value;
}

// "cdlz (CD LZMA), cdzl (CD Deflate)" -> "cdlz,cdzl"
std::string codec_list(const std::string& text) {
    std::string codecs;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        std::istringstream words(item);
        std::string tag;
        if (words >> tag) {
            codecs += (codecs.empty() ? "" : ",") + tag;
        }
    }
    return codecs.empty() ? "none" : codecs;
}

// "Compressing, 45.3% complete... (ratio=40.1%)" -> 45.3; none when the line tells no share.
bool percent_of(const std::string& line, double& percent) {
    const std::size_t mark = line.find(percent_mark);
    if (mark == std::string::npos) {
        return false;
    }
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

Chd_info parse_chd_info(const std::string& info_output) {
    Chd_info info;
    info.codecs = codec_list(field_value(info_output, codecs_field));
    info.hunk_bytes = number_of(field_value(info_output, hunk_field));
    info.logical_bytes = number_of(field_value(info_output, logical_field));
    return info;
}

std::string Chdman::run(const std::string& stage, const std::vector<std::string>& arguments) const {
    if (progress_.cancel_requested()) {
        throw Job_cancelled(job_cancelled_message(image_path_));
    }
    std::vector<std::string> argv{program_.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process_watch watch;
    std::string reason;
    watch.on_error_line = [&](const std::string& line) {
        double percent = 0;
        if (percent_of(line, percent)) {
            progress_.tell(stage, percent);
        } else if (line.rfind(fatal_error_line, 0) != 0) {
            reason = line;
        }
    };
    watch.stop = [&] { return progress_.cancel_requested(); };
    progress_.tell(stage, 0);
    const Process_result result = run_process(program_, argv, watch);
    if (result.stopped) {
        throw Job_cancelled(job_cancelled_message(image_path_));
    }
    if (!result.succeeded()) {
        const bool said_why = result.exited && !reason.empty();
        throw std::runtime_error(chdman_failed_message(said_why ? reason : result.last_error_line));
    }
    progress_.tell(stage, 100);
    return result.output;
}

Chd_info Chdman::info(const std::filesystem::path& chd) const {
    return parse_chd_info(run("Reading", {"info", "-i", chd.string()}));
}

void Chdman::extract(const std::filesystem::path& chd, const std::filesystem::path& cue,
                     const std::filesystem::path& bin) const {
    run("Extracting", {"extractcd", "-i", chd.string(), "-o", cue.string(), "-ob", bin.string()});
}

void Chdman::create(const std::filesystem::path& cue, const std::filesystem::path& chd,
                    const Chd_info& like) const {
    run("Compressing", {"createcd", "-i", cue.string(), "-o", chd.string(), "-c", like.codecs,
                        "-hs", std::to_string(like.hunk_bytes)});
}

void Chdman::verify(const std::filesystem::path& chd) const {
    run("Verifying", {"verify", "-i", chd.string()});
}
