#include "platform/executable_dir.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <string>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>

#include <cstdint>
#include <vector>
#endif

#if defined(_WIN32)

std::filesystem::path executable_dir() {
    // Wide characters, so that a folder named outside the ANSI code page still works.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        // The name was cut at the buffer's end: try again with more room.
        name.resize(name.size() * 2);
    }
}

#elif defined(__APPLE__)

std::filesystem::path executable_dir() {
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> name(size + 1, '\0');
    if (_NSGetExecutablePath(name.data(), &size) != 0) {
        return {};
    }
    // The call may give a path through symbolic links or with "..": the real folder counts.
    std::error_code error;
    const auto resolved = std::filesystem::canonical(name.data(), error);
    return error ? std::filesystem::path() : resolved.parent_path();
}

#else

std::filesystem::path executable_dir() {
    std::error_code error;
    const auto resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : resolved.parent_path();
}

#endif
