/*
 * Gives a command-line program its arguments, stream set-up, console test and local time through
 * Windows calls, with no state shared between the functions.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

#include "platform/local_time.h"
#include "platform/program.h"
#include "platform/windows/wide_text.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // When the wide line cannot be split, the runtime's own argv is used as it stands.
    if (!wide) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    // Entry 0 is the program's name. Every string is copied before LocalFree releases the whole
    // array.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8_from_wide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

void prepare_standard_streams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

bool standard_error_is_terminal() {
    // A console only: the C runtime's isatty also says yes to NUL.
    DWORD mode = 0;
    // GetConsoleMode fails for a file, a pipe or NUL, which is the test itself; the mode is not
    // used.
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}
