// The parts of File_handle that are the same on every system; closing and the transfers live in
// platform/posix and platform/windows.
#include "platform/files.h"

File_handle& File_handle::operator=(File_handle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

File_handle::~File_handle() {
    close();
}

int File_handle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}
