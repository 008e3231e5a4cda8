/*
 * Finds programs on PATH, runs one as a child process with its output captured, and tells whether
 * a process id is still running. run_process joins the arguments into one command line, hands the
 * child the write ends of two pipes, then polls the read ends through drain until both have
 * broken. Standard output gathers in the result, while standard error goes through Error_lines.
 * Owned_handle closes the handles on a normal return and on a thrown error alike.
 */
#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "platform/error_lines.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr DWORD poll_interval_ms = 20;
constexpr DWORD read_chunk = 4096;
constexpr UINT stopped_exit_code = 1;

// A system handle closed when it goes out of scope.
class Owned_handle {
  public:
    Owned_handle() = default;
    explicit Owned_handle(HANDLE handle) : handle_(handle) {}
    Owned_handle(const Owned_handle&) = delete;
    Owned_handle& operator=(const Owned_handle&) = delete;
    ~Owned_handle() { reset(); }
    HANDLE get() const { return handle_; }
    // For calls that fill in a handle; it does not close one already held, so use it only on an
    // empty object.
    HANDLE* out() { return &handle_; }
    // Both failure values count as closed: CreateFileW gives INVALID_HANDLE_VALUE, the other calls
    // here give null.
    bool is_open() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (is_open()) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

  private:
    HANDLE handle_ = nullptr;
};

// The read end stays with this process; the write end is inherited by the child.
void open_pipe(Owned_handle& read_end, Owned_handle& write_end) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // CreatePipe makes both ends inheritable, so the read end has the flag taken off again before
    // a child can get it.
    if (!::CreatePipe(read_end.out(), write_end.out(), &inheritable, 0) ||
        !::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0)) {
        throw std::runtime_error("Cannot start a program: no pipe");
    }
}

// One argument as the C runtime's parser reads it back: quoted when it holds a blank or a
// quote, with the backslashes before a quote doubled.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    // An empty argument must be quoted too, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows: a\b keeps its one, while a\"b gets 1 * 2
        // + 1 = 3, the last of them escaping the quote.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Backslashes at the end meet the closing quote, so they are doubled to keep it from being
    // escaped.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring command_line(const std::vector<std::string>& arguments) {
    std::wstring line;
    for (const auto& argument : arguments) {
        if (!line.empty()) {
            line += L' ';
        }
        append_quoted(line, wide_from_utf8(argument));
    }
    return line;
}

// A job object that ends every process in it when its last handle closes: when this process
// ends, killed or not, chdman ends with it.
HANDLE make_kill_on_close_job() {
    // Without security attributes the handle is not inherited, so the child cannot keep the job
    // open itself.
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// Reads what the pipe holds without blocking: true when bytes came; closes a broken pipe.
bool drain(Owned_handle& pipe, std::string& into) {
    DWORD available = 0;
    // The peek fails once the write ends are all closed and the pipe is empty; that is how the end
    // of output shows.
    if (!::PeekNamedPipe(pipe.get(), nullptr, 0, nullptr, &available, nullptr)) {
        pipe.reset();
        return false;
    }
    if (available == 0) {
        return false;
    }
    char buffer[read_chunk];
    DWORD got = 0;
    if (!::ReadFile(pipe.get(), buffer, available < read_chunk ? available : read_chunk, &got,
                    nullptr)) {
        pipe.reset();
        return false;
    }
    // Replaces what the last call left, so the caller must use the bytes before draining again.
    into.assign(buffer, got);
    return got > 0;
}

}  // namespace

std::optional<std::filesystem::path> program_in_folder(const std::filesystem::path& folder,
                                                       const std::string& name) {
    const std::wstring wide_name = wide_from_utf8(name);
    // The name with .exe goes first; the bare name serves callers that already gave an extension.
    for (const std::wstring& file : {wide_name + L".exe", wide_name}) {
        const std::filesystem::path candidate = folder / file;
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_program(const std::string& name) {
    const DWORD length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring folders(length, L'\0');
    // The first call counts the terminating null, the second does not, so this also cuts the null
    // off.
    folders.resize(::GetEnvironmentVariableW(L"PATH", folders.data(), length));
    std::size_t begin = 0;
    while (begin <= folders.size()) {
        // The last entry has no semicolon and ends at the size; begin then becomes size + 1, which
        // ends the loop.
        const std::size_t end = std::min(folders.find(L';', begin), folders.size());
        const std::wstring folder = folders.substr(begin, end - begin);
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
    Owned_handle out_read, out_write, err_read, err_write;
    open_pipe(out_read, out_write);
    open_pipe(err_read, err_write);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Owned_handle null_input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inheritable, OPEN_EXISTING, 0, nullptr));
    // Held until this function returns or throws; closing it then ends whatever still runs in the
    // job.
    Owned_handle job(make_kill_on_close_job());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input.is_open() ? null_input.get() : nullptr;
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    std::wstring line = command_line(arguments);
    PROCESS_INFORMATION started{};
    // Started suspended, so that it is in the job before it can start anything of its own.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &started)) {
        throw std::runtime_error("Cannot start " + utf8_from_wide(program.wstring()));
    }
    Owned_handle process(started.hProcess);
    Owned_handle thread(started.hThread);
    // Without a job the child still runs, only without being tied to this process's end.
    if (job.is_open()) {
        ::AssignProcessToJobObject(job.get(), process.get());
    }
    ::ResumeThread(thread.get());
    // The child has its own copies by now. Were these write ends left open, the pipes would never
    // break and the loop below would never finish.
    out_write.reset();
    err_write.reset();
    null_input.reset();

    Process_result result;
    Error_lines lines(result, watch);
    std::string piece;
    // Both pipes are read in each turn, so a child blocked on one full pipe cannot stall the
    // other.
    while (out_read.is_open() || err_read.is_open()) {
        // After a stop the loop goes on until the pipes break, so output already written is still
        // collected.
        if (!result.stopped && watch.stop && watch.stop()) {
            ::TerminateProcess(process.get(), stopped_exit_code);
            result.stopped = true;
        }
        bool moved = false;
        if (out_read.is_open() && drain(out_read, piece)) {
            result.output += piece;
            moved = true;
        }
        if (err_read.is_open() && drain(err_read, piece)) {
            lines.add(piece.data(), piece.size());
            moved = true;
        }
        // Sleeps only when neither pipe gave bytes, so a busy child is read without delay.
        if (!moved) {
            ::Sleep(poll_interval_ms);
        }
    }
    lines.flush();

    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    // After a stop, exited and exit_status are left alone, since the code could be the one given
    // to TerminateProcess.
    if (!result.stopped && ::GetExitCodeProcess(process.get(), &code)) {
        result.exited = true;
        result.exit_status = static_cast<int>(code);
    }
    return result;
}

Process_id current_process_id() {
    return ::GetCurrentProcessId();
}

bool process_is_running(Process_id id) {
    // A larger id would be cut to 32 bits by the cast below and could name another process.
    if (id == 0 || id > MAXDWORD) {
        return false;
    }
    Owned_handle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id)));
    if (!process.is_open()) {
        // It runs, but belongs to someone this process may not look at.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so opening alone
    // proves nothing.
    return ::GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}
