// The cue-sheet reader on arbitrary text: recognising a sheet, parsing it, and resolving a pick
// that holds it. A sheet is either refused with a message or gives tracks. Every sheet that
// libcue reads without a complaint must give both readers the same data track, but for the
// differences kept on purpose (the table in tests/image/cue_reader_test.cpp says why).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/cue_sheet.h"
#include "image/image_source.h"
#include "image/paths.h"
#include "reference/libcue_reference.h"
#include "support/fuzz_support.h"

namespace {

// libcue keeps a track's name in a buffer of 1024 bytes and has room for 99 tracks.
constexpr std::size_t libcue_name_limit = 1022;
constexpr int libcue_track_limit = 99;
// libcue sums times in an int.
constexpr uint64_t libcue_frame_limit = uint64_t{1} << 31;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool names_a_folder(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

bool has_long_number(const std::string& line) {
    int digits_in_a_row = 0;
    for (const char c : line) {
        digits_in_a_row = (c >= '0' && c <= '9') ? digits_in_a_row + 1 : 0;
        if (digits_in_a_row >= 10) {
            return true;
        }
    }
    return false;
}

// Whether the sheet holds something where the readers differ on purpose.
bool differs_on_purpose(const std::string& text,
                        const std::optional<cue_reference::Data_track>& libcues) {
    if (libcues && (names_a_folder(libcues->file) || libcues->file.size() >= libcue_name_limit)) {
        return true;
    }
    int tracks = 0;
    bool awaiting_start = false;      // a TRACK without its INDEX 01 yet
    bool file_for_next = false;       // a FILE since the last TRACK, after its INDEX 01
    bool last_file_in_track = false;  // the FILE named last came between a TRACK and INDEX 01
    for (const auto& line : lines_of(text)) {
        // libcue's quoted names may run over several lines; ours end with theirs.
        if (std::count(line.begin(), line.end(), '"') % 2 != 0 ||
            std::count(line.begin(), line.end(), '\'') % 2 != 0) {
            return true;
        }
        std::istringstream words(line);
        std::string command;
        std::string number;
        words >> command >> number;
        // libcue's atoi wraps numbers that an int cannot hold (names such as CATALOG's are text).
        if ((command == "TRACK" || command == "INDEX" || command == "PREGAP" ||
             command == "POSTGAP") &&
            has_long_number(line)) {
            return true;
        }
        if (command == "TRACK") {
            // libcue gives this track the file named before the last in-track FILE.
            if (!file_for_next && last_file_in_track) {
                return true;
            }
            awaiting_start = true;
            file_for_next = false;
            if (++tracks > libcue_track_limit) {
                return true;
            }
        } else if (command == "INDEX" && std::atoi(number.c_str()) == 1) {
            awaiting_start = false;
        } else if (command == "FILE") {
            last_file_in_track = awaiting_start && tracks > 0;
            file_for_next = !last_file_in_track;
        }
    }
    return false;
}

// What libcue made of a sheet, as the comparison needs it.
struct Libcue_answer {
    bool complained = false;
    std::optional<cue_reference::Data_track> track;
};

// libcue keeps what it allocated for a sheet it could not parse (a few hundred bytes each, the
// library's own leak): over the millions of sheets of a long run that passes the fuzzer's
// memory limit. So libcue reads in a child process, which gives way to a fresh one every so
// many sheets and takes its leaks with it. Sheets and answers go through two pipes.
class Libcue_child {
  public:
    ~Libcue_child() { stop(); }

    Libcue_answer read(const std::string& text) {
        if (pid_ < 0 || served_ == sheets_per_child) {
            stop();
            start();
        }
        ++served_;
        put(to_child_, text);
        const std::string reply = get(from_child_);
        Libcue_answer answer;
        answer.complained = reply[0] != 0;
        if (reply[1] != 0) {
            uint64_t start = 0;
            std::memcpy(&start, reply.data() + 2, sizeof start);
            answer.track = cue_reference::Data_track{reply.substr(2 + sizeof start), start};
        }
        return answer;
    }

  private:
    static constexpr int sheets_per_child = 20000;

    static void put(int fd, const std::string& bytes) {
        const auto size = static_cast<uint32_t>(bytes.size());
        fuzz::check(write_all(fd, &size, sizeof size) && write_all(fd, bytes.data(), size),
                    "the libcue child takes the sheet");
    }

    std::string get(int fd) {
        uint32_t size = 0;
        std::string bytes;
        if (read_all(fd, &size, sizeof size)) {
            bytes.resize(size);
            if (read_all(fd, bytes.data(), size)) {
                return bytes;
            }
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        std::fprintf(stderr, "the libcue child ended: %s %d\n",
                     WIFSIGNALED(status) ? "signal" : "exit status",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        fuzz::check(false, "the libcue child answers");
        return bytes;
    }

    static bool write_all(int fd, const void* data, std::size_t size) {
        const auto* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t done = ::write(fd, bytes, size);
            // The fuzzer's own alarm (its time-outs) interrupts calls now and then.
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                return false;
            }
            bytes += done;
            size -= static_cast<std::size_t>(done);
        }
        return true;
    }

    static bool read_all(int fd, void* data, std::size_t size) {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t done = ::read(fd, bytes, size);
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                return false;
            }
            bytes += done;
            size -= static_cast<std::size_t>(done);
        }
        return true;
    }

    // The child: answers sheets until the parent closes the pipe. It never returns into the
    // fuzzer: whatever goes wrong ends it.
    [[noreturn]] static void serve(int in, int out) {
        try {
            answer_sheets(in, out);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the libcue child failed: %s\n", error.what());
            ::_exit(3);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }

    static void answer_sheets(int in, int out) {
        for (;;) {
            uint32_t size = 0;
            if (!read_all(in, &size, sizeof size)) {
                return;
            }
            std::string text(size, '\0');
            if (!read_all(in, text.data(), size)) {
                return;
            }
            const auto reading = cue_reference::read_with_libcue(text);
            const auto track = cue_reference::data_track_of(reading.tracks);
            std::string reply(2, '\0');
            reply[0] = reading.complaints.empty() ? 0 : 1;
            reply[1] = track ? 1 : 0;
            if (track) {
                reply.append(reinterpret_cast<const char*>(&track->start_frame),
                             sizeof track->start_frame);
                reply += track->file;
            }
            put(out, reply);
        }
    }

    void start() {
        int sheets[2];
        int answers[2];
        fuzz::check(::pipe(sheets) == 0 && ::pipe(answers) == 0, "pipes for the libcue child");
        pid_ = ::fork();
        fuzz::check(pid_ >= 0, "a libcue child");
        if (pid_ == 0) {
            ::close(sheets[1]);
            ::close(answers[0]);
            serve(sheets[0], answers[1]);
        }
        ::close(sheets[0]);
        ::close(answers[1]);
        to_child_ = sheets[1];
        from_child_ = answers[0];
        served_ = 0;
    }

    void stop() {
        if (pid_ < 0) {
            return;
        }
        ::close(to_child_);
        ::close(from_child_);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    int served_ = 0;
};

// libcue copies a quoted or bare name into a buffer of 1024 bytes and writes its end past the
// buffer when the name is longer (which the comparison leaves out anyway): such a sheet never
// reaches it. A quoted name runs to a quote, through quotes after a backslash.
bool could_overrun_libcue(const std::string& text) {
    std::size_t run = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        run = (c == ' ' || c == '\t' || c == '\r' || c == '\n') ? 0 : run + 1;
        if (run >= libcue_name_limit) {
            return true;
        }
        if (c != '"' && c != '\'') {
            continue;
        }
        std::size_t end = at;
        for (std::size_t next = at + 1; next < text.size(); ++next) {
            if (text[next] == c) {
                end = next;
                if (text[next - 1] != '\\') {
                    break;
                }
            }
        }
        if (end - at + 1 >= libcue_name_limit) {
            return true;
        }
    }
    return false;
}

void compare_with_libcue(const std::string& text) {
    if (could_overrun_libcue(text)) {
        return;
    }
    static Libcue_child libcue;
    const Libcue_answer reading = libcue.read(text);
    if (reading.complained) {
        return;
    }
    const auto libcues = reading.track;
    const auto ours = cue_reference::data_track_of(parse_cue_sheet(text));
    if (differs_on_purpose(text, libcues) || (ours && ours->start_frame >= libcue_frame_limit)) {
        return;
    }
    if (ours != libcues) {
        std::fprintf(stderr, "ours: %s\nlibcue: %s\n", cue_reference::describe(ours).c_str(),
                     cue_reference::describe(libcues).c_str());
    }
    fuzz::check(ours == libcues, "both readers pick the same data track");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));
    if (looks_like_cue_sheet(text)) {
        parse_cue_sheet(text);
        compare_with_libcue(text);
    }
    try {
        const Image_source source =
            resolve_image_source(fuzz::scratch_file("disc.cue", text).string());
        fuzz::check(!source.data_path.empty() &&
                        !std::filesystem::is_directory(path_from_utf8(source.data_path)),
                    "a resolved pick names a file as its data track");
    } catch (const std::exception& refused) {
        fuzz::check(*refused.what() != '\0', "a refused pick says why");
    }
    return 0;
}
