#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "files/durable.h"
#include "files/file_messages.h"
#include "files/utf8_path.h"
#include "platform/process_alive.h"

namespace {

enum class Found { missing, regular, stream, other };

Found what_is_at(const std::filesystem::path& path, struct stat& status) {
    if (::stat(path.c_str(), &status) != 0) {
        return Found::missing;
    }
    if (S_ISREG(status.st_mode)) {
        return Found::regular;
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        return Found::stream;
    }
    return Found::other;
}

[[noreturn]] void fail_open(const std::filesystem::path& path) {
    throw std::runtime_error(cannot_open_message(utf8_text(path)));
}

[[noreturn]] void fail_write(const std::filesystem::path& path) {
    throw std::runtime_error(cannot_write_file_message(utf8_text(path)));
}

[[noreturn]] void fail_not_regular(const std::filesystem::path& path) {
    throw std::runtime_error(not_regular_file_message(utf8_text(path)));
}

// O_NONBLOCK: a FIFO swapped in after the check must not block the open either.
File_handle open_regular_for_reading(const std::filesystem::path& path) {
    struct stat status {};
    const Found found = what_is_at(path, status);
    if (found == Found::missing) {
        fail_open(path);
    }
    if (found != Found::regular) {
        fail_not_regular(path);
    }
    File_handle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.is_open()) {
        fail_open(path);
    }
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        fail_not_regular(path);
    }
    return file;
}

File_bytes read_all(const File_handle& file, const std::filesystem::path& path) {
    File_bytes bytes;
    const int64_t expected = file.size();
    if (expected > 0) {
        bytes.reserve(static_cast<std::size_t>(expected));
    }
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail_open(path);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// A pipe or a device: written as it stands. A FIFO without a reader fails at once instead of
// waiting for one.
void write_stream(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    File_handle file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.is_open()) {
        fail_open(path);
    }
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
    }
    const bool written = file.write_all(bytes);
    if (!file.close() || !written) {
        fail_write(path);
    }
}

constexpr char temporary_marker[] = ".krv-tmp-";

// ".NAME.krv-tmp-1234-0" -> 1234; nothing for any other name.
std::optional<int64_t> temporary_owner(const std::string& name) {
    const std::size_t marker = name.rfind(temporary_marker);
    if (!name.starts_with(".") || marker == std::string::npos) {
        return std::nullopt;
    }
    const std::string rest = name.substr(marker + sizeof temporary_marker - 1);
    const std::size_t dash = rest.find('-');
    const auto all_digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 18 &&
               text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !all_digits(rest.substr(0, dash)) ||
        !all_digits(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    return std::stoll(rest.substr(0, dash));
}

// target is where the bytes go (a link followed), shown the path the messages name.
void replace_regular(const std::filesystem::path& target, const std::filesystem::path& shown,
                     std::span<const uint8_t> bytes, const struct stat* old_status) {
    // A read-only file stays as protected as it was before the rename could replace it.
    if (old_status && ::access(target.c_str(), W_OK) != 0) {
        fail_open(shown);
    }
    remove_leftover_temporaries(target.parent_path());
    std::filesystem::path temporary;
    File_handle file = create_temporary_beside(
        target, old_status ? (old_status->st_mode & 07777) : 0666, temporary);
    if (!file.is_open()) {
        fail_open(shown);
    }
    bool written = file.write_all(bytes);
    if (old_status) {
        written = ::fchmod(file.fd(), old_status->st_mode & 07777) == 0 && written;
    }
    written = file.sync() && written;
    written = file.close() && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fail_write(shown);
    }
    // The new name is in place; a folder that cannot be synced is no reason to undo it.
    sync_folder(target.parent_path());
}

}  // namespace

File_handle create_temporary_beside(const std::filesystem::path& target, unsigned mode,
                                    std::filesystem::path& temporary) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on "." + std::string&&.
    std::string stem = ".";
    stem += utf8_text(target.filename());
    stem += temporary_marker + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() / std::filesystem::path(stem + std::to_string(attempt));
        File_handle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                static_cast<mode_t>(mode)));
        if (file.is_open() || errno != EEXIST) {
            return file;
        }
    }
    return File_handle();
}

File_bytes read_whole_file(const std::filesystem::path& path) {
    const File_handle file = open_regular_for_reading(path);
    return read_all(file, path);
}

std::optional<File_bytes> read_file_if_present(const std::filesystem::path& path) {
    struct stat status {};
    if (what_is_at(path, status) == Found::missing) {
        return std::nullopt;
    }
    return read_whole_file(path);
}

void refuse_special_file(const std::filesystem::path& path) {
    struct stat status {};
    const Found found = what_is_at(path, status);
    if (found == Found::stream || found == Found::other) {
        fail_not_regular(path);
    }
}

void remove_leftover_temporaries(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::optional<int64_t> owner = temporary_owner(utf8_text(it->path().filename()));
        std::error_code ignored;
        // This process's own may be in use by another of its threads.
        if (owner && *owner != current_process_id() && !process_is_running(*owner) &&
            it->symlink_status(ignored).type() == fs::file_type::regular) {
            fs::remove(it->path(), ignored);
        }
    }
}

bool is_stream_target(const std::filesystem::path& path) {
    struct stat status {};
    return what_is_at(path, status) == Found::stream;
}

void write_whole_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                      Special_target special) {
    struct stat status {};
    switch (what_is_at(path, status)) {
        case Found::missing:
            replace_regular(path, path, bytes, nullptr);
            return;
        case Found::regular: {
            // A link is followed: the file it names is replaced, the link stays a link.
            std::error_code error;
            const std::filesystem::path target = std::filesystem::canonical(path, error);
            if (error) {
                fail_open(path);
            }
            replace_regular(target, path, bytes, &status);
            return;
        }
        case Found::stream:
            if (special == Special_target::stream) {
                write_stream(path, bytes);
                return;
            }
            fail_not_regular(path);
        case Found::other:
            fail_not_regular(path);
    }
}

void write_whole_file(const std::filesystem::path& path, const std::string& text,
                      Special_target special) {
    write_whole_file(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        special);
}
