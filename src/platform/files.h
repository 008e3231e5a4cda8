// Files as the operating system holds them: handles, positioned reads and writes, syncs, locks
// and names. One implementation per system (platform/posix, platform/windows); on Windows a
// path reaches the system as wide text, so names outside ASCII work everywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

// An open file, closed on destruction. The number is a POSIX file descriptor, or on Windows the
// C runtime's descriptor over the system handle.
class File_handle {
  public:
    File_handle() = default;
    explicit File_handle(int fd) : fd_(fd) {}
    File_handle(File_handle&& other) noexcept : fd_(other.release()) {}
    File_handle& operator=(File_handle&& other) noexcept;
    File_handle(const File_handle&) = delete;
    File_handle& operator=(const File_handle&) = delete;
    ~File_handle();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();
    // Closes the file; false when closing reports an error (a write lost on the way).
    bool close();

    // Whole reads and writes at an offset, retried on short transfers; false on any error.
    bool read_at(uint64_t offset, std::span<uint8_t> out) const;
    bool write_at(uint64_t offset, std::span<const uint8_t> in) const;
    // Reads what comes next at the current position: the bytes read, 0 at the end, -1 on error.
    int64_t read_some(std::span<uint8_t> out) const;
    // Writes in full at the current position (for pipes and devices).
    bool write_all(std::span<const uint8_t> in) const;
    bool sync() const;
    // The file's size; -1 on error.
    int64_t size() const;

  private:
    int fd_ = -1;
};

enum class Open_mode { read, read_write };

// Opens an existing regular file; an empty handle when it cannot be opened or is something else
// (opened without blocking, so a FIFO put in its place never hangs).
File_handle open_existing(const std::filesystem::path& path, Open_mode mode);
// Creates the file or empties it, for writing.
File_handle create_truncated(const std::filesystem::path& path);
// Creates a file that must not exist yet, for writing, with the given permission bits (POSIX
// mode bits; Windows gives its defaults). name_taken says why an empty handle came back: true
// when the name already exists.
File_handle create_new(const std::filesystem::path& path, uint32_t permissions, bool& name_taken);
// Opens a character device or a pipe for writing; a FIFO without a reader fails at once
// instead of waiting for one.
File_handle open_stream_for_writing(const std::filesystem::path& path);

// What a path names, links followed. A stream is a character device or a pipe.
enum class File_kind { missing, regular, stream, other };
File_kind file_kind(const std::filesystem::path& path);

// The permission bits of an existing file (the mode's low 12 bits; on Windows 0444 for a
// read-only file, else 0666), and setting them on an open file (Windows: nothing to do, as
// only writable files are ever replaced).
std::optional<uint32_t> file_permissions(const std::filesystem::path& path);
bool set_permissions(const File_handle& file, uint32_t permissions);
// True when this process may write the file (read-only files and folders refuse).
bool can_write(const std::filesystem::path& path);
// A regular file that this process may read but not write: its rights or a read-only disk.
bool is_read_only_file(const std::filesystem::path& path);

// Removes a name; false when it could not (a missing name included).
bool remove_name(const std::filesystem::path& path);
// Gives the file at from the name to, replacing what was there in one step (rename(2),
// MoveFileExW with write-through). A target that another program holds open is waited for
// (wait_while_held) and tried once more.
bool replace_name(const std::filesystem::path& from, const std::filesystem::path& to);
// Gives the file at from the name to only while no file has that name, in one step that a file
// made there meanwhile cannot slip past: renameat2 with RENAME_NOREPLACE, link and unlink where
// the file system has no such rename, MoveFileExW without replacing on Windows.
enum class Rename_result { done, name_taken, failed };
Rename_result rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether another program holds the file open and does not share it, so that it cannot be read,
// written or replaced now: a Windows sharing violation. Never on POSIX systems, where an open
// file keeps no one else out.
bool held_by_another_program(const std::filesystem::path& path);
// Waits about a second at most while another program holds the file (a virus scanner soon lets
// go, an emulator does not): true once no one holds it.
bool wait_while_held(const std::filesystem::path& path);
// Flushes a folder's entries (a created, renamed or removed name) to the disk; best effort
// where the system cannot sync a folder.
bool sync_folder(const std::filesystem::path& folder);

// Room for this user on the file system of folder, in its blocks (a file takes whole blocks);
// none when the system does not say.
struct Free_blocks {
    uint64_t available = 0;
    uint64_t block_size = 1;
};
std::optional<Free_blocks> free_blocks(const std::filesystem::path& folder);

enum class Lock_kind { shared, exclusive };

// Takes a lock on the whole file without waiting; false when another holder has it.
// The lock lasts as long as the handle stays open.
bool try_lock(const File_handle& file, Lock_kind kind);
