/*
 * Finds executable files in a folder or along PATH, and runs one as a child whose standard output
 * and standard error come back through two pipes. After the fork, run_process drops its own write
 * ends and polls both pipes in one loop, so that neither can fill up and block the child while the
 * other is being read. Output bytes are gathered in the result, error bytes go through
 * Error_lines, and watch.stop is asked between polls until it says yes. The child is reaped after
 * the loop, and its wait status completes the result.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "platform/error_lines.h"

namespace {

// The longest that a silent child can hold up the next call of watch.stop.
constexpr int poll_interval_ms = 100;
constexpr std::size_t read_chunk = 4096;

// Closes what it holds when it goes out of scope.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
    // Also runs when run_process throws, so a failed second pipe or fork leaves no end of the
    // first one open.
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read_end >= 0) {
            ::close(read_end);
            // The -1 keeps the destructor from closing the number again, and tells the read loop
            // that this pipe is done.
            read_end = -1;
        }
    }
    void close_write() {
        if (write_end >= 0) {
            ::close(write_end);
            write_end = -1;
        }
    }
};

void open_pipe(Pipe& pipe) {
    int ends[2];
    // O_CLOEXEC keeps these descriptors out of executed programs, where a stray write end would
    // hold back the end of file from the reader.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("Cannot start a program: no pipe");
    }
    pipe.read_end = ends[0];
    pipe.write_end = ends[1];
}

}  // namespace

std::optional<std::filesystem::path> program_in_folder(const std::filesystem::path& folder,
                                                       const std::string& name) {
    const std::filesystem::path candidate = folder / name;
    struct stat status {};
    // Folders carry execute bits too, so X_OK alone would accept one; the regular file test rules
    // that out.
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) {
        return std::nullopt;
    }
    const std::string folders = path;
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        // In "/a::/b" the passes cover 0 to 2, the empty entry at 3, and 4 to 6, the end of the
        // text; begin then becomes 7 and the loop ends.
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string folder = folders.substr(begin, end - begin);
        begin = end + 1;
        if (folder.empty()) {
            continue;  // an empty entry would mean the working directory: never used
        }
        if (auto program = program_in_folder(folder, name)) {
            return program;
        }
    }
    return std::nullopt;
}

Process_result run_process(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const Process_watch& watch) {
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> owned = arguments;
    std::vector<char*> argv;
    // These pointers lead into owned, which must stay unchanged until execv has used them.
    for (auto& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string program_text = program.string();

    Pipe out;
    Pipe err;
    open_pipe(out);
    open_pipe(err);
    const int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        if (null_input >= 0) {
            ::close(null_input);
        }
        throw std::runtime_error("Cannot start " + program_text);
    }
    if (child == 0) {
#if defined(__linux__)
        // A killed job takes its chdman with it, so nothing keeps writing beside the image.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before prctl took effect, and then no signal would ever come;
        // a changed parent number shows it.
        if (::getppid() != parent) {
            ::_exit(127);
        }
#endif
        if (null_input >= 0) {
            ::dup2(null_input, STDIN_FILENO);
        }
        ::dup2(out.write_end, STDOUT_FILENO);
        ::dup2(err.write_end, STDERR_FILENO);
        ::execv(program_text.c_str(), argv.data());
        ::_exit(127);
    }
    (void)parent;
    if (null_input >= 0) {
        ::close(null_input);
    }
    // read reports the end only once every write end is closed, so copies kept here would leave
    // the loop below waiting for ever.
    out.close_write();
    err.close_write();

    Process_result result;
    Error_lines lines(result, watch);
    char buffer[read_chunk];
    while (out.read_end >= 0 || err.read_end >= 0) {
        // After the kill the loop goes on, so what is still in the pipes is read; stopped keeps
        // the question from being asked again.
        if (!result.stopped && watch.stop && watch.stop()) {
            ::kill(child, SIGKILL);
            result.stopped = true;
        }
        // poll skips a negative descriptor and reports no events for it, so a closed pipe can keep
        // its place in the array.
        pollfd fds[2] = {{out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}};
        const int ready = ::poll(fds, 2, poll_interval_ms);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            Pipe& pipe = i == 0 ? out : err;
            // A hang-up may come without POLLIN, and the read then returns the 0 that closes the
            // pipe. After an interrupted poll the events are still the zeros set above.
            if (pipe.read_end < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            const ssize_t count = ::read(pipe.read_end, buffer, sizeof buffer);
            if (count > 0) {
                if (i == 0) {
                    result.output.append(buffer, static_cast<std::size_t>(count));
                } else {
                    lines.add(buffer, static_cast<std::size_t>(count));
                }
            } else if (count == 0 || errno != EINTR) {
                pipe.close_read();
            }
        }
    }
    // Comes before the wait status is judged, so that the signal text below has the last word in
    // last_error_line.
    lines.flush();

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Only an ordinary end sets exited; after a signal exit_status stays at -1 and succeeded() is
    // false.
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Its last line then is only a progress line; the signal says more.
        result.last_error_line = "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

Process_id current_process_id() {
    return static_cast<Process_id>(::getpid());
}

bool process_is_running(Process_id id) {
    // kill gives 0 and negative numbers a meaning of their own, process groups, so they are ruled
    // out. The cast back catches numbers too large for pid_t: with 32 bits 4294967297 would become
    // 1.
    const auto pid = static_cast<pid_t>(id);
    // EPERM: it runs, under another user.
    return pid > 0 && static_cast<Process_id>(pid) == id && (::kill(pid, 0) == 0 || errno == EPERM);
}
