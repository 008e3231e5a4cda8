// chdman.exe for the Wine cases: Debian's chdman (/usr/bin/chdman) run with the same arguments,
// its output, error and exit status passed back, as MAME's chdman.exe would give them to
// krvrand.exe. The file arguments (after -i, -o and -ob) are Windows paths and become the Linux
// paths Wine maps them to.
//
// It reaches Linux through the system calls themselves: a Windows program under Wine runs inside
// a Linux process, but Wine's CreateProcess neither waits for a Linux program nor hands it pipes.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Linux x86-64 system call numbers.
constexpr long long sys_read = 0;
constexpr long long sys_open = 2;
constexpr long long sys_close = 3;
constexpr long long sys_poll = 7;
constexpr long long sys_dup2 = 33;
constexpr long long sys_fork = 57;
constexpr long long sys_execve = 59;
constexpr long long sys_exit = 60;
constexpr long long sys_wait4 = 61;
constexpr long long sys_pipe2 = 293;
constexpr long long o_cloexec = 02000000;
constexpr short poll_in = 1;

long long linux_call(long long number, long long a = 0, long long b = 0, long long c = 0,
                     long long d = 0) {
    long long result;
    register long long r10 asm("r10") = d;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                 : "rcx", "r11", "memory");
    return result;
}

template <class T>
long long address(T* pointer) {
    return static_cast<long long>(reinterpret_cast<intptr_t>(pointer));
}

struct Poll_entry {
    int fd;
    short events;
    short revents;
};

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// The Linux path of a Windows path, relative ones from the working directory.
std::string linux_path(const wchar_t* windows_path) {
    using Unix_name = char*(CDECL*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<Unix_name>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t full[4096];
    if (unix_name == nullptr || GetFullPathNameW(windows_path, 4096, full, nullptr) == 0) {
        return utf8(windows_path);
    }
    char* name = unix_name(full);
    if (name == nullptr) {
        return utf8(windows_path);
    }
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Passes on what the pipe holds; false at its end.
bool pass_on(int from, DWORD to) {
    char buffer[4096];
    const long long got = linux_call(sys_read, from, address(buffer), sizeof buffer);
    if (got <= 0) {
        return false;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(to), buffer, static_cast<DWORD>(got), &written, nullptr);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments{"/usr/bin/chdman"};
    for (int i = 1; i < argc; ++i) {
        const bool file = i > 1 && (std::wcscmp(argv[i - 1], L"-i") == 0 ||
                                    std::wcscmp(argv[i - 1], L"-o") == 0 ||
                                    std::wcscmp(argv[i - 1], L"-ob") == 0);
        arguments.push_back(file ? linux_path(argv[i]) : utf8(argv[i]));
    }
    std::vector<char*> linux_argv;
    for (std::string& argument : arguments) {
        linux_argv.push_back(argument.data());
    }
    linux_argv.push_back(nullptr);
    char locale[] = "LANG=C.UTF-8";
    char* environment[] = {locale, nullptr};
    char null_device[] = "/dev/null";

    int out[2];
    int err[2];
    if (linux_call(sys_pipe2, address(out), o_cloexec) != 0 ||
        linux_call(sys_pipe2, address(err), o_cloexec) != 0) {
        return 125;
    }
    const long long child = linux_call(sys_fork);
    if (child == 0) {
        const long long input = linux_call(sys_open, address(null_device), 0);
        linux_call(sys_dup2, input, 0);
        linux_call(sys_dup2, out[1], 1);
        linux_call(sys_dup2, err[1], 2);
        linux_call(sys_execve, address(linux_argv[0]), address(linux_argv.data()),
                   address(environment));
        linux_call(sys_exit, 127);
    }
    linux_call(sys_close, out[1]);
    linux_call(sys_close, err[1]);
    if (child < 0) {
        return 126;
    }
    Poll_entry entries[2] = {{out[0], poll_in, 0}, {err[0], poll_in, 0}};
    const DWORD targets[2] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    int open_ends = 2;
    while (open_ends > 0) {
        if (linux_call(sys_poll, address(entries), 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // Ready to read, or the writer is gone: a read then finds the end.
            if (entries[i].fd >= 0 && entries[i].revents != 0 &&
                !pass_on(entries[i].fd, targets[i])) {
                linux_call(sys_close, entries[i].fd);
                entries[i].fd = -1;
                --open_ends;
            }
        }
    }
    int status = 0;
    if (linux_call(sys_wait4, child, address(&status), 0, 0) != child) {
        return 124;
    }
    // Exited: its own status; killed by a signal: 128 and the signal, as a shell says.
    return (status & 0x7f) == 0 ? (status >> 8) & 0xff : 128 + (status & 0x7f);
}
