// Low-level file handles for the writes that must survive a crash: positioned reads and
// writes, fsync, and syncing a folder after a rename or unlink. POSIX here; the Windows
// counterparts (FlushFileBuffers, LockFileEx) go into the same functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// Flushes a folder's entries (a created, renamed or removed name) to the disk; best effort
// where the system cannot sync a folder.
bool sync_folder(const std::filesystem::path& folder);

// An open file descriptor, closed on destruction.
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
    // Closes the descriptor; false when close reports an error (a write lost on the way).
    bool close();

    // Whole reads and writes at an offset, retried on short transfers; false on any error.
    bool read_at(uint64_t offset, std::span<uint8_t> out) const;
    bool write_at(uint64_t offset, std::span<const uint8_t> in) const;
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
// A regular file that this process may read but not write: its rights or a read-only disk.
bool is_read_only_file(const std::filesystem::path& path);
// Creates the file or empties it, for writing.
File_handle create_truncated(const std::filesystem::path& path);
// Removes a name; false when it could not (a missing name included).
bool remove_name(const std::filesystem::path& path);

enum class Lock_kind { shared, exclusive };

// Takes a lock on the whole file without waiting; false when another holder has it.
// The lock lasts as long as the handle stays open.
bool try_lock(const File_handle& file, Lock_kind kind);
