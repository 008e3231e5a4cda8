// The undo journal "IMAGE.krv-undo": the old raw bytes of every run a job is about to write
// into an image, kept on disk until the job's writes are synced, so that an interrupted job
// can be put back by the next command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/durable.h"

namespace undo_layout {
inline constexpr char suffix[] = ".krv-undo";
inline constexpr char magic[] = "KRVUNDO1";
inline constexpr std::size_t magic_size = sizeof(magic) - 1;
// Little-endian fields.
inline constexpr std::size_t u64_size = 8;
inline constexpr std::size_t u32_size = 4;
// Header: magic, image size (u64), number of runs (u32).
inline constexpr std::size_t image_size_offset = magic_size;
inline constexpr std::size_t run_count_offset = image_size_offset + u64_size;
inline constexpr std::size_t header_size = run_count_offset + u32_size;
// Each run: offset in the image (u64), length (u32), then the old bytes.
inline constexpr std::size_t run_offset_field = 0;
inline constexpr std::size_t run_length_field = run_offset_field + u64_size;
inline constexpr std::size_t run_header_size = run_length_field + u32_size;
// Last: CRC-32 (zlib) over everything before it.
inline constexpr std::size_t crc_size = u32_size;
}  // namespace undo_layout

struct Undo_run {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;  // the image's raw bytes before the job
};

struct Undo_journal {
    uint64_t image_size = 0;
    std::vector<Undo_run> runs;
};

std::filesystem::path undo_journal_path(const std::string& image_path);

std::vector<uint8_t> encode_undo_journal(const Undo_journal& journal);
// Nothing for a journal cut short or otherwise not whole (bad length or CRC).
std::optional<Undo_journal> decode_undo_journal(std::span<const uint8_t> bytes);

// Writes the journal's runs back into the image and syncs it; false on any failure.
bool put_back(const File_handle& image, const Undo_journal& journal);

// Looks for the journal of an interrupted job beside the image and, when it is whole, plays it
// back (old bytes written, image synced, journal deleted). Returns the notice for the user, or
// nothing when there was no journal or only an incomplete one (deleted silently).
// Throws the journal-mismatch, make-the-image-writable and in-use messages.
std::optional<std::string> play_back_undo_journal(const std::string& image_path);

// The same for an image already opened and locked by the caller.
std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const File_handle& locked_image, bool writable);
