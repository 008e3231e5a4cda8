#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/system_handle.h"

namespace {

// Every handle lets others read, write, rename and delete, as POSIX does: the image stays
// readable through a second handle, and a journal can be removed while a reader has it open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile count in DWORD: larger transfers go in pieces.
constexpr std::size_t largest_transfer = std::size_t{1} << 30;
// The lock covers one byte far past any disc's end. Windows locks are mandatory: a lock on the
// data would stop this process's own reads through a second handle, this one stops only a
// second job.
constexpr uint64_t lock_offset = uint64_t{1} << 62;
// A file that another program holds open is looked at this often, this far apart: about a
// second in all.
constexpr int held_file_checks = 20;
constexpr DWORD held_file_check_ms = 50;

// The system handle wrapped in a C runtime descriptor, so that File_handle holds the same kind
// of number on every system.
File_handle adopt(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        return File_handle();
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return File_handle();
    }
    return File_handle(fd);
}

HANDLE open_handle(const std::filesystem::path& path, DWORD access, DWORD disposition,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return ::CreateFileW(path.c_str(), access, share_all, nullptr, disposition, flags, nullptr);
}

// Callers tell a full disk from other failures by errno, as on POSIX.
bool failed_with_errno() {
    errno = errno_of_last_error();
    return false;
}

// One ReadFile or WriteFile after another until count bytes moved; offset none for the
// current position.
template <class Transfer>
bool move_all(std::size_t count, Transfer transfer) {
    std::size_t done = 0;
    while (done < count) {
        const auto piece = static_cast<DWORD>(std::min(count - done, largest_transfer));
        DWORD moved = 0;
        if (!transfer(done, piece, moved)) {
            return failed_with_errno();
        }
        if (moved == 0) {
            errno = EIO;
            return false;
        }
        done += moved;
    }
    return true;
}

bool is_disk_file(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileType(handle) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(handle, &information) &&
           !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_stream(HANDLE handle) {
    const DWORD type = ::GetFileType(handle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

bool File_handle::close() {
    if (fd_ < 0) {
        return true;
    }
    const int fd = release();
    return ::_close(fd) == 0;
}

bool File_handle::read_at(uint64_t offset, std::span<uint8_t> out) const {
    return move_all(out.size(), [&](std::size_t done, DWORD piece, DWORD& moved) {
        OVERLAPPED where = at_offset(offset + done);
        return ::ReadFile(system_handle(fd_), out.data() + done, piece, &moved, &where) != 0;
    });
}

bool File_handle::write_at(uint64_t offset, std::span<const uint8_t> in) const {
    return move_all(in.size(), [&](std::size_t done, DWORD piece, DWORD& moved) {
        OVERLAPPED where = at_offset(offset + done);
        return ::WriteFile(system_handle(fd_), in.data() + done, piece, &moved, &where) != 0;
    });
}

int64_t File_handle::read_some(std::span<uint8_t> out) const {
    DWORD got = 0;
    const auto piece = static_cast<DWORD>(std::min(out.size(), largest_transfer));
    if (!::ReadFile(system_handle(fd_), out.data(), piece, &got, nullptr)) {
        // A pipe whose writer closed is the end of what comes, not an error.
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return got;
}

bool File_handle::write_all(std::span<const uint8_t> in) const {
    return move_all(in.size(), [&](std::size_t done, DWORD piece, DWORD& moved) {
        return ::WriteFile(system_handle(fd_), in.data() + done, piece, &moved, nullptr) != 0;
    });
}

bool File_handle::sync() const {
    return ::FlushFileBuffers(system_handle(fd_)) != 0 || failed_with_errno();
}

int64_t File_handle::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(system_handle(fd_), &size)) {
        return -1;
    }
    return size.QuadPart;
}

File_handle open_existing(const std::filesystem::path& path, Open_mode mode) {
    const DWORD access = GENERIC_READ | (mode == Open_mode::read_write ? GENERIC_WRITE : 0);
    const HANDLE handle = open_handle(path, access, OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE && !is_disk_file(handle)) {
        ::CloseHandle(handle);
        return File_handle();
    }
    return adopt(handle);
}

File_handle create_truncated(const std::filesystem::path& path) {
    return adopt(open_handle(path, GENERIC_WRITE, CREATE_ALWAYS));
}

File_handle create_new(const std::filesystem::path& path, uint32_t, bool& name_taken) {
    const HANDLE handle = open_handle(path, GENERIC_WRITE, CREATE_NEW);
    const DWORD error = ::GetLastError();
    name_taken = handle == INVALID_HANDLE_VALUE &&
                 (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    return adopt(handle);
}

File_handle open_stream_for_writing(const std::filesystem::path& path) {
    const HANDLE handle = open_handle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE && !is_stream(handle)) {
        ::CloseHandle(handle);
        return File_handle();
    }
    return adopt(handle);
}

File_kind file_kind(const std::filesystem::path& path) {
    // Opened without any access, only to ask what it is; a device has no attributes to read.
    const HANDLE handle = open_handle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return File_kind::missing;
        }
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? File_kind::other : File_kind::regular;
    }
    const File_kind kind = is_stream(handle)      ? File_kind::stream
                           : is_disk_file(handle) ? File_kind::regular
                                                  : File_kind::other;
    ::CloseHandle(handle);
    return kind;
}

std::optional<uint32_t> file_permissions(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return attributes & FILE_ATTRIBUTE_READONLY ? 0444u : 0666u;
}

bool set_permissions(const File_handle&, uint32_t) {
    // Windows files carry only a read-only flag, and a read-only file is refused before it is
    // replaced: the new file's defaults are what the old one had.
    return true;
}

bool can_write(const std::filesystem::path& path) {
    const HANDLE handle = open_handle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(handle);
    return true;
}

bool is_read_only_file(const std::filesystem::path& path) {
    if (file_kind(path) != File_kind::regular) {
        return false;
    }
    const HANDLE handle = open_handle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

bool remove_name(const std::filesystem::path& path) {
    return ::DeleteFileW(path.c_str()) != 0;
}

bool replace_name(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto move = [&] {
        return ::MoveFileExW(from.c_str(), to.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    };
    return move() || (held_by_another_program(to) && wait_while_held(to) && move());
}

bool held_by_another_program(const std::filesystem::path& path) {
    // Each access alone: a program that shares reading but not writing or deleting (an emulator)
    // holds the file as much as one that shares nothing. A read-only file refuses writing with
    // another error.
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
        const HANDLE handle = open_handle(path, access, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
            return true;
        }
    }
    return false;
}

bool wait_while_held(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < held_file_checks; ++attempt) {
        if (!held_by_another_program(path)) {
            return true;
        }
        ::Sleep(held_file_check_ms);
    }
    return !held_by_another_program(path);
}

Rename_result rename_no_replace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
        return Rename_result::done;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Rename_result::name_taken
                                                                       : Rename_result::failed;
}

bool sync_folder(const std::filesystem::path& folder) {
    // Windows has no sync of a folder's entries: NTFS logs them, and the renames that matter go
    // through MoveFileExW with write-through. The folder must still be there.
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<Free_blocks> free_blocks(const std::filesystem::path& folder) {
    ULARGE_INTEGER available{};
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    if (!::GetDiskFreeSpaceExW(name.c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    // A file takes whole clusters; the volume is the one the folder lies on.
    wchar_t volume[MAX_PATH] = {};
    DWORD sectors_per_cluster = 0;
    DWORD bytes_per_sector = 0;
    DWORD free_clusters = 0;
    DWORD clusters = 0;
    const std::filesystem::path absolute = std::filesystem::absolute(name);
    if (!::GetVolumePathNameW(absolute.c_str(), volume, MAX_PATH) ||
        !::GetDiskFreeSpaceW(volume, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                             &clusters) ||
        sectors_per_cluster == 0 || bytes_per_sector == 0) {
        return Free_blocks{available.QuadPart, 1};
    }
    const uint64_t cluster = uint64_t{sectors_per_cluster} * bytes_per_sector;
    return Free_blocks{available.QuadPart / cluster, cluster};
}

bool try_lock(const File_handle& file, Lock_kind kind) {
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == Lock_kind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    OVERLAPPED where = at_offset(lock_offset);
    return ::LockFileEx(system_handle(file.fd()), flags, 0, 1, 0, &where) != 0;
}
