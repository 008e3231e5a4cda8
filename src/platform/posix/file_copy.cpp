#include "platform/file_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Large enough that a disc image takes a few hundred system calls, small enough for any heap.
constexpr std::size_t buffer_bytes = std::size_t{1} << 20;
// One copy_file_range call at most this much, so that a signal is answered between calls.
constexpr std::size_t kernel_chunk_bytes = std::size_t{1} << 30;

int copy_through_buffer(int from_fd, int to_fd, uint64_t done, uint64_t size) {
    std::vector<uint8_t> buffer(buffer_bytes);
    while (done < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), size - done));
        const ssize_t got = ::pread(from_fd, buffer.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0 ? EIO : errno;
        }
        std::size_t written = 0;
        while (written < static_cast<std::size_t>(got)) {
            const ssize_t put =
                ::pwrite(to_fd, buffer.data() + written, static_cast<std::size_t>(got) - written,
                         static_cast<off_t>(done + written));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return put == 0 ? EIO : errno;
            }
            written += static_cast<std::size_t>(put);
        }
        done += static_cast<uint64_t>(got);
    }
    return 0;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// A browser's C library has no copy_file_range: the buffer does it all.
int copy_file_bytes(int from_fd, int to_fd, uint64_t size, Copy_way) {
    return copy_through_buffer(from_fd, to_fd, 0, size);
}
#else
namespace {

// The errors with which a system says copy_file_range cannot serve these two files (another
// file system, a kernel without it, a file system that does not offer it).
bool kernel_refuses(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
           error == ENOTSUP || error == EBADF || error == EPERM;
}

}  // namespace

int copy_file_bytes(int from_fd, int to_fd, uint64_t size, Copy_way way) {
    uint64_t done = 0;
    while (way == Copy_way::kernel_first && done < size) {
        loff_t in = static_cast<loff_t>(done);
        loff_t out = static_cast<loff_t>(done);
        const std::size_t want =
            static_cast<std::size_t>(std::min<uint64_t>(kernel_chunk_bytes, size - done));
        const ssize_t copied = ::copy_file_range(from_fd, &in, to_fd, &out, want, 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && !kernel_refuses(errno)) {
            return errno;
        }
        // Refused, or nothing copied where bytes remain (some file systems report 0): the
        // buffer goes on from here and tells a real end of file from a refusal.
        if (copied <= 0) {
            break;
        }
        done += static_cast<uint64_t>(copied);
    }
    return copy_through_buffer(from_fd, to_fd, done, size);
}
#endif
