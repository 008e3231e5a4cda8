#include "platform/file_identity.h"

#include <io.h>
#include <windows.h>

#include "platform/windows/system_handle.h"

namespace {

// The volume's serial number and the file's index: the same for every hard link to a file.
std::optional<File_identity> identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &information)) {
        return std::nullopt;
    }
    return File_identity{information.dwVolumeSerialNumber,
                         (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace

std::optional<File_identity> file_identity(int fd) {
    if (fd < 0) {
        return std::nullopt;
    }
    return identity_of(system_handle(fd));
}

std::optional<File_identity> file_identity(const std::filesystem::path& path) {
    // No access asked: only the file's information is read. Backup semantics let a folder open.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::optional<File_identity> identity = identity_of(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    return identity;
}
