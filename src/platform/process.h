// Other programs and processes: running a program from an argument vector (never through a
// shell) while following its output, finding it in PATH, and asking whether a process runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Process_watch {
    // Each piece of standard error ended by a line feed or a carriage return (progress lines
    // rewrite themselves with a carriage return).
    std::function<void(const std::string& line)> on_error_line;
    // Polled a few times a second; true kills the program.
    std::function<bool()> stop;
};

struct Process_result {
    bool exited = false;  // ended by itself, with exit_status
    int exit_status = -1;
    bool stopped = false;         // killed because watch.stop said so
    std::string output;           // all of standard output
    std::string last_error_line;  // the last non-empty line on standard error
    bool succeeded() const { return exited && exit_status == 0 && !stopped; }
};

// The executable file called name in folder (on Windows name.exe first, then name); none when
// there is none.
std::optional<std::filesystem::path> program_in_folder(const std::filesystem::path& folder,
                                                       const std::string& name);
// The first executable file called name in the folders of PATH (on Windows name.exe too);
// none when there is none.
std::optional<std::filesystem::path> find_program(const std::string& name);
// The program beside this program's own executable (where a Windows player puts chdman.exe,
// which no installer puts on PATH), else the first in PATH.
std::optional<std::filesystem::path> find_program_beside_or_in_path(const std::string& name);

// Starts program with arguments (argument 0 is the program itself, all UTF-8), standard input
// from the null device, and waits for its end. The program dies with this process (a killed job
// leaves nothing writing beside the image). Throws std::runtime_error when it cannot be started.
Process_result run_process(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const Process_watch& watch);

using Process_id = uint64_t;

Process_id current_process_id();
// False when no process has that number (a folder left by a process that has ended).
bool process_is_running(Process_id id);
