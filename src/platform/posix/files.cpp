/*
 * Carries out the file operations of platform/files.h with POSIX calls and reports failure through
 * return values. Whole transfers, at an offset or at the current position, run through move_all,
 * which holds their one retry loop. The functions that open a file hand the new descriptor
 * straight to a File_handle, so an early return closes it. Several functions read errno to tell
 * one failure from another, which works only while no other call comes between the failure and the
 * test.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

bool File_handle::close() {
    if (fd_ < 0) {
        return true;
    }
    // The handle forgets the number before closing it: Linux frees a descriptor even when close
    // reports an error, so a second close could hit another file opened meanwhile under that
    // number.
    const int fd = release();
    return ::close(fd) == 0;
}

namespace {

// Repeats a partial read or write, step(done) -> bytes moved, until count bytes are done; an
// interrupted call is tried again, anything else (an error, end of file) fails.
template <class Step>
bool move_all(std::size_t count, Step step) {
    std::size_t done = 0;
    // A count of 10 moved as 4 and then 6 bytes calls step(0) and step(4); a count of 0 succeeds
    // without any call.
    while (done < count) {
        const ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        // Zero has to fail too: at the end of a file pread keeps returning it, and the loop would
        // never finish.
        if (moved <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

// Clears O_NONBLOCK once the open is past: ordinary blocking reads and writes from then on.
void make_blocking(const File_handle& file) {
    // F_SETFL sets the status flags together, so the current ones are read first and only
    // O_NONBLOCK is taken out.
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
    }
}

}  // namespace

bool File_handle::read_at(uint64_t offset, std::span<uint8_t> out) const {
    // Buffer and offset move on by the same done, so a resumed transfer continues where the last
    // one stopped. pread leaves alone the file position that read_some uses.
    return move_all(out.size(), [&](std::size_t done) {
        return ::pread(fd_, out.data() + done, out.size() - done,
                       static_cast<off_t>(offset + done));
    });
}

bool File_handle::write_at(uint64_t offset, std::span<const uint8_t> in) const {
    return move_all(in.size(), [&](std::size_t done) {
        return ::pwrite(fd_, in.data() + done, in.size() - done, static_cast<off_t>(offset + done));
    });
}

int64_t File_handle::read_some(std::span<uint8_t> out) const {
    for (;;) {
        const ssize_t got = ::read(fd_, out.data(), out.size());
        // A short read goes to the caller as it is; only an interrupted call is repeated.
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

bool File_handle::write_all(std::span<const uint8_t> in) const {
    return move_all(in.size(), [&](std::size_t done) {
        return ::write(fd_, in.data() + done, in.size() - done);
    });
}

bool File_handle::sync() const {
    return ::fsync(fd_) == 0;
}

int64_t File_handle::size() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

File_handle open_existing(const std::filesystem::path& path, Open_mode mode) {
    const int access = mode == Open_mode::read_write ? O_RDWR : O_RDONLY;
    File_handle file(::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    // The type is asked of the open descriptor, not of the path, so the answer holds for the very
    // file that was opened even if the name is given to another one meanwhile.
    if (!file.is_open() || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return File_handle();
    }
    make_blocking(file);
    return file;
}

File_handle create_truncated(const std::filesystem::path& path) {
    constexpr mode_t readable_by_all = 0644;
    return File_handle(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, readable_by_all));
}

File_handle create_new(const std::filesystem::path& path, uint32_t permissions, bool& name_taken) {
    // O_EXCL makes the check and the creation one step, and refuses a symbolic link even when its
    // target is missing. The umask still takes bits away from permissions; set_permissions on the
    // open file is not subject to it.
    File_handle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            static_cast<mode_t>(permissions)));
    name_taken = !file.is_open() && errno == EEXIST;
    return file;
}

File_handle open_stream_for_writing(const std::filesystem::path& path) {
    // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO; without it, open would
    // wait.
    File_handle file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.is_open()) {
        make_blocking(file);
    }
    return file;
}

File_kind file_kind(const std::filesystem::path& path) {
    struct stat status {};
    // Any failure of stat counts as missing, a path through a folder that may not be searched
    // included.
    if (::stat(path.c_str(), &status) != 0) {
        return File_kind::missing;
    }
    if (S_ISREG(status.st_mode)) {
        return File_kind::regular;
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        return File_kind::stream;
    }
    return File_kind::other;
}

std::optional<uint32_t> file_permissions(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // Drops the file type bits: a regular file's 0100644 becomes 0644, while set-user-ID,
    // set-group-ID and sticky bits stay.
    return static_cast<uint32_t>(status.st_mode & 07777);
}

bool set_permissions(const File_handle& file, uint32_t permissions) {
    return ::fchmod(file.fd(), static_cast<mode_t>(permissions)) == 0;
}

bool can_write(const std::filesystem::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

bool is_read_only_file(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // The right side tests the errno that access has just set. Other errors, such as ENOENT for a
    // file removed since the stat, do not make it read-only.
    return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

bool remove_name(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

bool replace_name(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

Rename_result rename_no_replace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    // glibc's renameat2; a C library without it (Emscripten's) goes straight to the link.
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Rename_result::done;
    }
    if (errno == EEXIST) {
        return Rename_result::name_taken;
    }
    // EINVAL and ENOSYS say that the file system or the kernel lacks this rename, so only they
    // lead on to the link below.
    if (errno != EINVAL && errno != ENOSYS) {
        return Rename_result::failed;
    }
#endif
    // A file system without that rename: a second name made only where none is, then the
    // first one dropped.
    if (::link(from.c_str(), to.c_str()) != 0) {
        // link never replaces an existing name, so EEXIST here means the same as it does from
        // renameat2.
        return errno == EEXIST ? Rename_result::name_taken : Rename_result::failed;
    }
    ::unlink(from.c_str());
    return Rename_result::done;
}

bool held_by_another_program(const std::filesystem::path&) {
    return false;
}

bool wait_while_held(const std::filesystem::path&) {
    return true;
}

bool sync_folder(const std::filesystem::path& folder) {
    // The parent path of a bare file name is empty; here that stands for the working directory.
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    File_handle handle(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.is_open()) {
        return false;
    }
    // Some file systems cannot sync a folder at all; their entries are as safe as they get.
    const bool synced = handle.sync() || errno == EINVAL;
    // synced is settled before this line, because close may change the errno it depends on.
    return handle.close() && synced;
}

std::optional<Free_blocks> free_blocks(const std::filesystem::path& folder) {
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    struct statvfs status {};
    // f_bavail counts blocks of f_frsize bytes, so a size of 0 would make the count meaningless
    // and gives no answer instead.
    if (::statvfs(name.c_str(), &status) != 0 || status.f_frsize == 0) {
        return std::nullopt;
    }
    return Free_blocks{static_cast<uint64_t>(status.f_bavail),
                       static_cast<uint64_t>(status.f_frsize)};
}

// The lock belongs to this opening of the file: a second, separate open of the same file conflicts
// with it even within one process. LOCK_NB turns waiting into an error, which comes back as false.
bool try_lock(const File_handle& file, Lock_kind kind) {
    const int operation = (kind == Lock_kind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(file.fd(), operation) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}
