#include "files/whole_file.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "files/file_messages.h"
#include "files/utf8_path.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// A new file gets reading and writing for all that the umask leaves, as programs make files.
constexpr uint32_t new_file_permissions = 0666;

[[noreturn]] void fail_open(const std::filesystem::path& path) {
    throw std::runtime_error(
        unless_held(path, utf8_text(path), cannot_open_message(utf8_text(path))));
}

// target is the file the rename went over, shown what the message names.
[[noreturn]] void fail_write(const std::filesystem::path& target,
                             const std::filesystem::path& shown) {
    throw std::runtime_error(
        unless_held(target, utf8_text(shown), cannot_write_file_message(utf8_text(shown))));
}

[[noreturn]] void fail_not_regular(const std::filesystem::path& path) {
    throw std::runtime_error(not_regular_file_message(utf8_text(path)));
}

// open_existing refuses anything but a regular file without blocking, so a FIFO swapped in
// after the check fails too.
File_handle open_regular_for_reading(const std::filesystem::path& path) {
    const File_kind found = file_kind(path);
    if (found == File_kind::missing) {
        fail_open(path);
    }
    if (found != File_kind::regular) {
        fail_not_regular(path);
    }
    File_handle file = open_existing(path, Open_mode::read);
    if (!file.is_open()) {
        if (file_kind(path) != File_kind::regular) {
            fail_not_regular(path);
        }
        fail_open(path);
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
        const int64_t got = file.read_some(chunk);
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
    File_handle file = open_stream_for_writing(path);
    if (!file.is_open()) {
        fail_open(path);
    }
    const bool written = file.write_all(bytes);
    if (!file.close() || !written) {
        fail_write(path, path);
    }
}

constexpr char temporary_marker[] = ".krv-tmp-";

// ".NAME.krv-tmp-1234-0" -> 1234; nothing for any other name.
std::optional<Process_id> temporary_owner(const std::string& name) {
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
    return static_cast<Process_id>(std::stoull(rest.substr(0, dash)));
}

// A regular file's new bytes, synced under a temporary name beside it and not yet renamed:
// target is where they go (a link followed), shown the path the messages name.
struct Replacement {
    std::filesystem::path target;
    std::filesystem::path shown;
    std::filesystem::path temporary;
};

Replacement write_replacement(const std::filesystem::path& target,
                              const std::filesystem::path& shown, std::span<const uint8_t> bytes,
                              std::optional<uint32_t> old_permissions) {
    // A read-only file stays as protected as it was before the rename could replace it.
    if (old_permissions && !can_write(target)) {
        fail_open(shown);
    }
    remove_leftover_temporaries(target.parent_path());
    Replacement replacement{target, shown, {}};
    File_handle file = create_temporary_beside(
        target, old_permissions.value_or(new_file_permissions), replacement.temporary);
    if (!file.is_open()) {
        fail_open(shown);
    }
    bool written = file.write_all(bytes);
    if (old_permissions) {
        written = set_permissions(file, *old_permissions) && written;
    }
    written = file.sync() && written;
    written = file.close() && written;
    if (!written) {
        remove_name(replacement.temporary);
        fail_write(target, shown);
    }
    return replacement;
}

// The same for a path that names a regular file or nothing yet; anything else is refused.
Replacement write_replacement(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    if (file_kind(path) == File_kind::missing) {
        return write_replacement(path, path, bytes, std::nullopt);
    }
    // A link is followed: the file it names is replaced, the link stays a link.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
        fail_open(path);
    }
    const std::optional<uint32_t> permissions = file_permissions(target);
    if (!permissions) {
        fail_open(path);
    }
    return write_replacement(target, path, bytes, permissions);
}

void put_in_place(const Replacement& replacement) {
    if (!replace_name(replacement.temporary, replacement.target)) {
        remove_name(replacement.temporary);
        fail_write(replacement.target, replacement.shown);
    }
}

}  // namespace

File_handle create_temporary_beside(const std::filesystem::path& target, uint32_t permissions,
                                    std::filesystem::path& temporary) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on "." + std::string&&.
    std::string stem = ".";
    stem += utf8_text(target.filename());
    stem += temporary_marker + std::to_string(current_process_id()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(attempt);
        // From UTF-8 text: on Windows a std::string would go through the ANSI code page.
        temporary =
            target.parent_path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
        bool name_taken = false;
        File_handle file = create_new(temporary, permissions, name_taken);
        if (file.is_open() || !name_taken) {
            return file;
        }
    }
    return File_handle();
}

std::string unless_held(const std::filesystem::path& path, const std::string& shown,
                        const std::string& message) {
    return held_by_another_program(path) ? file_held_message(shown) : message;
}

void remove_leftover_temporaries(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::optional<Process_id> owner = temporary_owner(utf8_text(it->path().filename()));
        std::error_code ignored;
        // This process's own may be in use by another of its threads.
        if (owner && *owner != current_process_id() && !process_is_running(*owner) &&
            it->symlink_status(ignored).type() == fs::file_type::regular) {
            fs::remove(it->path(), ignored);
        }
    }
}

File_bytes read_whole_file(const std::filesystem::path& path) {
    const File_handle file = open_regular_for_reading(path);
    return read_all(file, path);
}

std::optional<File_bytes> read_file_if_present(const std::filesystem::path& path) {
    if (file_kind(path) == File_kind::missing) {
        return std::nullopt;
    }
    return read_whole_file(path);
}

void refuse_special_file(const std::filesystem::path& path) {
    const File_kind found = file_kind(path);
    if (found == File_kind::stream || found == File_kind::other) {
        fail_not_regular(path);
    }
}

bool is_stream_target(const std::filesystem::path& path) {
    return file_kind(path) == File_kind::stream;
}

void write_whole_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                      Special_target special) {
    switch (file_kind(path)) {
        case File_kind::missing:
        case File_kind::regular: {
            const Replacement replacement = write_replacement(path, bytes);
            put_in_place(replacement);
            // The new name is in place; a folder that cannot be synced is no reason to undo it.
            sync_folder(replacement.target.parent_path());
            return;
        }
        case File_kind::stream:
            if (special == Special_target::stream) {
                write_stream(path, bytes);
                return;
            }
            fail_not_regular(path);
        case File_kind::other:
            fail_not_regular(path);
    }
}

void write_whole_file(const std::filesystem::path& path, const std::string& text,
                      Special_target special) {
    write_whole_file(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        special);
}

void write_whole_files(const std::vector<Whole_file>& files) {
    std::vector<Replacement> made;
    try {
        for (const Whole_file& file : files) {
            refuse_special_file(file.path);
            made.push_back(write_replacement(file.path, file.bytes));
        }
        // A file that cannot be replaced now would stop the renames half-way.
        for (const Replacement& replacement : made) {
            if (file_kind(replacement.target) != File_kind::missing &&
                !wait_while_held(replacement.target)) {
                throw std::runtime_error(file_held_message(utf8_text(replacement.shown)));
            }
        }
    } catch (...) {
        for (const Replacement& replacement : made) {
            remove_name(replacement.temporary);
        }
        throw;
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        try {
            put_in_place(made[i]);
        } catch (...) {
            for (std::size_t rest = i + 1; rest < made.size(); ++rest) {
                remove_name(made[rest].temporary);
            }
            throw;
        }
    }
    std::vector<std::filesystem::path> folders;
    for (const Replacement& replacement : made) {
        const std::filesystem::path folder = replacement.target.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            sync_folder(folder);
        }
    }
}
