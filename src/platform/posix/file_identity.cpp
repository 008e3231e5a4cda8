/*
 * Takes the device and inode numbers from a stat call on a descriptor or a path, following
 * symbolic links, so two names of one file compare equal.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace {

File_identity identity_of(const struct stat& status) {
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<File_identity> file_identity(int fd) {
    struct stat status {};
    // A negative descriptor fails without a system call.
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return identity_of(status);
}

std::optional<File_identity> file_identity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identity_of(status);
}
