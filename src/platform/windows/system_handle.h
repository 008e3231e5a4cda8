// What the Windows units share about open files: the system handle behind a C runtime
// descriptor, an offset as ReadFile and WriteFile take it, and a failure as the errno that the
// callers tell apart.
#pragma once

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

inline HANDLE system_handle(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

inline OVERLAPPED at_offset(uint64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

// A full disk, or any other failure.
inline int errno_of_last_error() {
    const DWORD error = ::GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
}
