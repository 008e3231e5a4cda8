// Copying the bytes of one open file into another: inside the kernel where the system can
// (copy_file_range, which shares extents on file systems that have them), else through a buffer.
#pragma once

#include <cstdint>

enum class Copy_way {
    kernel_first,  // copy_file_range, falling back to the buffer where the system refuses it
    buffer_only,   // read and write through a buffer
};

// Copies the first size bytes of from_fd to the same offsets of to_fd. Returns 0 once all are
// copied, else the errno of the failure (ENOSPC for a full disk; EIO when from_fd ends early).
int copy_file_bytes(int from_fd, int to_fd, uint64_t size, Copy_way way = Copy_way::kernel_first);
