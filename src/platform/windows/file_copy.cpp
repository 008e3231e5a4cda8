#include "platform/file_copy.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/windows/system_handle.h"

namespace {

// Large enough that a disc image takes a few hundred system calls, small enough for any heap.
constexpr std::size_t buffer_bytes = std::size_t{1} << 20;

}  // namespace

// Windows has no copy inside the kernel between two open handles: both ways go through the
// buffer.
int copy_file_bytes(int from_fd, int to_fd, uint64_t size, Copy_way) {
    const HANDLE from = system_handle(from_fd);
    const HANDLE to = system_handle(to_fd);
    std::vector<uint8_t> buffer(buffer_bytes);
    uint64_t done = 0;
    while (done < size) {
        const auto want = static_cast<DWORD>(std::min<uint64_t>(buffer.size(), size - done));
        DWORD got = 0;
        OVERLAPPED read_from = at_offset(done);
        if (!::ReadFile(from, buffer.data(), want, &got, &read_from)) {
            return ::GetLastError() == ERROR_HANDLE_EOF ? EIO : errno_of_last_error();
        }
        if (got == 0) {
            return EIO;
        }
        DWORD written = 0;
        while (written < got) {
            DWORD put = 0;
            OVERLAPPED write_to = at_offset(done + written);
            if (!::WriteFile(to, buffer.data() + written, got - written, &put, &write_to)) {
                return errno_of_last_error();
            }
            if (put == 0) {
                return EIO;
            }
            written += put;
        }
        done += got;
    }
    return 0;
}
