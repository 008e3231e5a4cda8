// Reading and writing whole files. Only regular files are read; nothing here ever blocks on a
// FIFO. A regular file is replaced through a synced temporary file in its folder, so a crash
// leaves the old file or the new one, never half of one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

using File_bytes = std::vector<uint8_t>;

// Throws "Cannot open the file: PATH" (missing, unreadable) or
// "The file: "PATH" is not a regular file." (folder, FIFO, device, socket).
File_bytes read_whole_file(const std::filesystem::path& path);
// The same, but a missing file gives nothing instead of an error.
std::optional<File_bytes> read_file_if_present(const std::filesystem::path& path);

// What a target that is not a regular file may be.
enum class Special_target {
    refuse,  // only a regular file (or none yet) is written
    stream,  // a character device or a pipe is written directly (the log, the spoiler)
};

// Replaces the file with bytes. A regular file goes through a temporary file, fsync and a rename
// (its permissions kept). Throws "Cannot open the file: PATH" when the file cannot be made,
// "Cannot write the file: PATH" when the bytes do not all reach the disk (the old file then
// stays), and the not-a-regular-file message.
void write_whole_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                      Special_target special = Special_target::refuse);
void write_whole_file(const std::filesystem::path& path, const std::string& text,
                      Special_target special = Special_target::refuse);

// Several files replaced together: each is written and synced under a temporary name first,
// and the names are replaced only when all were written and none is held open by another
// program, so that a failure leaves every old file as it was. Regular files only; the same
// messages as write_whole_file, and the held-open message.
struct Whole_file {
    std::filesystem::path path;
    std::span<const uint8_t> bytes;
};
void write_whole_files(const std::vector<Whole_file>& files);

// Throws the not-a-regular-file message when something other than a regular file is there;
// a missing path passes.
void refuse_special_file(const std::filesystem::path& path);

// Removes the temporary files (".NAME.krv-tmp-PID-K") that processes no longer running left in
// folder when they were killed between making and renaming them. Best effort: what cannot be
// removed stays.
void remove_leftover_temporaries(const std::filesystem::path& folder);

// message, or the held-open message naming shown when another program holds path open and does
// not share it (what made the open or the rename fail, and what the user can mend).
std::string unless_held(const std::filesystem::path& path, const std::string& shown,
                        const std::string& message);

// True for a character device or a FIFO (what Special_target::stream writes directly).
bool is_stream_target(const std::filesystem::path& path);

// A new, empty file for writing beside target, under the temporary name ".NAME.krv-tmp-PID-K"
// (made exclusively, with permissions before the umask); temporary receives its path. An empty
// handle when none could be made.
File_handle create_temporary_beside(const std::filesystem::path& target, uint32_t permissions,
                                    std::filesystem::path& temporary);
