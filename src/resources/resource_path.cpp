/*
 * Asks the operating system for the running program's path, in one branch per platform, and turns
 * a failure into an empty folder, which makes the lookup fall back to the working directory.
 */
#include "resources/resource_path.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>

#include <cstdint>
#include <vector>
#endif

std::filesystem::path executable_dir() {
#if defined(_WIN32)
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the name was cut, so only a length below its size is accepted: a
        // result of 260 in a buffer of 260 leads to another try with 520.
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
#elif defined(__APPLE__)
    uint32_t size = 0;
    // With no buffer to fill, this call only stores the needed size.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> name(size + 1, '\0');
    if (_NSGetExecutablePath(name.data(), &size) != 0) {
        return {};
    }
    std::error_code error;
    const auto resolved = std::filesystem::canonical(name.data(), error);
    return error ? std::filesystem::path() : resolved.parent_path();
#else
    std::error_code error;
    const auto resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : resolved.parent_path();
#endif
}

std::filesystem::path find_resource(const std::filesystem::path& relative,
                                    const std::filesystem::path& executable_folder) {
    if (!executable_folder.empty()) {
        // With the error argument a failed check counts as no file instead of throwing.
        std::error_code error;
        const auto beside = executable_folder / relative;
        if (std::filesystem::is_regular_file(beside, error)) {
            return beside;
        }
    }
    return relative;
}

std::filesystem::path find_resource(const std::filesystem::path& relative) {
    return find_resource(relative, executable_dir());
}
