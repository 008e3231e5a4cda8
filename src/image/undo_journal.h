// The undo journal "IMAGE.krv-undo": the old raw bytes of every run a job is about to write
// into an image, kept on disk until the job's writes are synced, so that an interrupted job
// can be put back by the next command.
//
// The journal belongs to the file, not to the name it was reached by: it lies beside the image's
// real path (symbolic links resolved), records the file's device and file number (so that a
// journal left under another hard link's name in that folder is found) and a CRC-32 of each
// run's new bytes. It is played back only while every run lies inside the image and holds its
// old or its new bytes, the only states an interrupted job can leave; anything else means the
// image has been written since, and the journal is stale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/sector.h"
#include "platform/file_identity.h"
#include "platform/files.h"

namespace undo_layout {
inline constexpr char suffix[] = ".krv-undo";
inline constexpr std::size_t magic_size = 8;
inline constexpr char magic[] = "KRVUNDO2";
// The layout before the journal recorded its file: no identity, no check of the new bytes.
inline constexpr char earlier_magic[] = "KRVUNDO1";
static_assert(sizeof(magic) - 1 == magic_size && sizeof(earlier_magic) - 1 == magic_size);
// Little-endian fields.
inline constexpr std::size_t u64_size = 8;
inline constexpr std::size_t u32_size = 4;

// Header: magic, image size (u64), device (u64), file number (u64), number of runs (u32).
inline constexpr std::size_t image_size_offset = magic_size;
inline constexpr std::size_t device_offset = image_size_offset + u64_size;
inline constexpr std::size_t file_number_offset = device_offset + u64_size;
inline constexpr std::size_t run_count_offset = file_number_offset + u64_size;
inline constexpr std::size_t header_size = run_count_offset + u32_size;
// Each run: offset in the image (u64), length (u32), CRC-32 of the new bytes (u32), then the
// old bytes.
inline constexpr std::size_t run_offset_field = 0;
inline constexpr std::size_t run_length_field = run_offset_field + u64_size;
inline constexpr std::size_t run_new_crc_field = run_length_field + u32_size;
inline constexpr std::size_t run_header_size = run_new_crc_field + u32_size;

// The earlier layout. Header: magic, image size (u64), number of runs (u32); each run: offset
// (u64), length (u32), old bytes.
inline constexpr std::size_t earlier_run_count_offset = image_size_offset + u64_size;
inline constexpr std::size_t earlier_header_size = earlier_run_count_offset + u32_size;
inline constexpr std::size_t earlier_run_header_size = run_length_field + u32_size;

// Last, in both layouts: CRC-32 (zlib) over everything before it.
inline constexpr std::size_t crc_size = u32_size;
}  // namespace undo_layout

struct Undo_run {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;  // the image's raw bytes before the job
    uint32_t new_crc = 0;        // CRC-32 of the bytes the job writes there
};

struct Undo_journal {
    uint64_t image_size = 0;
    // The file the journal was written for; none for a journal of the earlier layout.
    std::optional<File_identity> identity;
    std::vector<Undo_run> runs;
};

// CRC-32 as the journal uses it.
uint32_t undo_crc(std::span<const uint8_t> bytes);

// Where the journal of the image lies: beside its real path (links resolved), "REAL.krv-undo".
std::filesystem::path undo_journal_path(const std::string& image_path);

// The journal of a job about to write runs into the file identity (size image_size).
Undo_journal undo_journal_for(uint64_t image_size, const File_identity& identity,
                              const std::vector<Raw_run>& runs);

// The layout follows journal.identity: the current one with it, the earlier one without.
std::vector<uint8_t> encode_undo_journal(const Undo_journal& journal);
// Nothing for a journal cut short or otherwise not whole (bad length or CRC).
std::optional<Undo_journal> decode_undo_journal(std::span<const uint8_t> bytes);

// True when the journal may be played back into image: the sizes match, every run lies inside
// the image and (current layout) holds its old or its new bytes.
bool journal_fits_image(const Undo_journal& journal, const File_handle& image);

// Writes the journal's runs back into the image and syncs it; false on any failure.
bool put_back(const File_handle& image, const Undo_journal& journal);

// Looks for the journal of an interrupted job on the image (under the image's real name or,
// recorded for the same file, under another name in that folder) and, when it is whole and fits
// the image, plays it back (old bytes written, image synced, journal deleted). Returns the notice
// for the user, or nothing when there was no journal or only an incomplete one (deleted silently).
// Throws the stale-journal, in-the-way, make-the-image-writable and in-use messages. Messages
// name shown, the path as the user gave it (image_path when empty).
std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const std::string& shown = {});

// The same for an image already opened and locked by the caller.
std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const File_handle& locked_image, bool writable,
                                                  const std::string& shown = {});
