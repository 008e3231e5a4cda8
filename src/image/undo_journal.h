// The undo journal "IMAGE.krv-undo": the old raw bytes of every run a job is about to write
// into an image, kept on disk until the job's writes are synced, so that an interrupted job
// can be put back by the next command.
//
// The journal belongs to the file, not to the name it was reached by: it lies beside the image's
// real path (symbolic links resolved), records the file's device and file number (so that a
// journal left under another hard link's name in that folder is found) and a CRC-32 of the new
// bytes of every 512-byte block of each run: the unit a disk writes whole, so that a run cut by
// a power loss holds old and new blocks, never a mixed one. It is played back only while every
// block lies inside the image and holds its old or its new bytes, the only states an
// interrupted job can leave; anything else means the image has been written since, and the
// journal is stale. When every block holds its new bytes, the job had written everything: the
// journal goes and the image keeps its result.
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
inline constexpr char magic[] = "KRVUNDO3";
// The layouts before: one CRC-32 of each run's new bytes; before that no identity and no check
// of the new bytes. Both are still read.
inline constexpr char run_check_magic[] = "KRVUNDO2";
inline constexpr char earlier_magic[] = "KRVUNDO1";
static_assert(sizeof(magic) - 1 == magic_size && sizeof(run_check_magic) - 1 == magic_size &&
              sizeof(earlier_magic) - 1 == magic_size);
// Little-endian fields.
inline constexpr std::size_t u64_size = 8;
inline constexpr std::size_t u32_size = 4;

// Header (KRVUNDO3 and KRVUNDO2): magic, image size (u64), device (u64), file number (u64),
// number of runs (u32).
inline constexpr std::size_t image_size_offset = magic_size;
inline constexpr std::size_t device_offset = image_size_offset + u64_size;
inline constexpr std::size_t file_number_offset = device_offset + u64_size;
inline constexpr std::size_t run_count_offset = file_number_offset + u64_size;
inline constexpr std::size_t header_size = run_count_offset + u32_size;
// Each run, in ascending order of offset, none overlapping the one before: offset in the image
// (u64), length (u32, at least 1), then its checks, then its old bytes. KRVUNDO3's checks: a
// CRC-32 of the new bytes of each block the run touches (blocks are aligned to file offsets that
// are multiples of block_size; a run's first and last block may be partial). KRVUNDO2's: one
// CRC-32 of the run's new bytes. KRVUNDO1's: none.
inline constexpr std::size_t run_offset_field = 0;
inline constexpr std::size_t run_length_field = run_offset_field + u64_size;
inline constexpr std::size_t run_header_size = run_length_field + u32_size;
inline constexpr std::size_t check_size = u32_size;
inline constexpr uint64_t block_size = 512;

// KRVUNDO1's header: magic, image size (u64), number of runs (u32).
inline constexpr std::size_t earlier_run_count_offset = image_size_offset + u64_size;
inline constexpr std::size_t earlier_header_size = earlier_run_count_offset + u32_size;

// Last, in every layout: CRC-32 (zlib) over everything before it.
inline constexpr std::size_t crc_size = u32_size;
}  // namespace undo_layout

// What a journal checks of the bytes a job writes, by layout.
enum class Undo_check {
    per_block,  // KRVUNDO3
    whole_run,  // KRVUNDO2
    none,       // KRVUNDO1
};

struct Undo_run {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;              // the image's raw bytes before the job
    uint32_t new_crc = 0;                    // whole_run: CRC-32 of the bytes the job writes there
    std::vector<uint32_t> new_block_crcs{};  // per_block: CRC-32 of each block's new bytes
};

struct Undo_journal {
    uint64_t image_size = 0;
    // The file the journal was written for; none for a journal of the earliest layout.
    std::optional<File_identity> identity;
    std::vector<Undo_run> runs;
    Undo_check check = Undo_check::per_block;  // with identity; none without
};

// CRC-32 as the journal uses it.
uint32_t undo_crc(std::span<const uint8_t> bytes);

// The blocks a run touches: the first from offset's block to the one holding its last byte.
uint64_t undo_block_count(uint64_t offset, uint64_t length);

// The most bytes a journal of an image of image_size can take: its old bytes are at most the
// image, and the rest is a small share of that. A larger file is no journal of that image.
uint64_t largest_undo_journal(uint64_t image_size);

// Where the journal of the image lies: beside its real path (links resolved), "REAL.krv-undo".
std::filesystem::path undo_journal_path(const std::string& image_path);

// The journal of a job about to write runs into the file identity (size image_size), in the
// current layout.
Undo_journal undo_journal_for(uint64_t image_size, const File_identity& identity,
                              const std::vector<Raw_run>& runs);

// The layout follows journal.check, and KRVUNDO1 without journal.identity.
std::vector<uint8_t> encode_undo_journal(const Undo_journal& journal);
// Nothing for a journal cut short or otherwise not whole (bad length or CRC, runs out of
// order, bytes past its end).
std::optional<Undo_journal> decode_undo_journal(std::span<const uint8_t> bytes);

// What a whole journal says of the image now.
enum class Journal_verdict {
    stale,     // another size, a run outside, or a block holding neither its old nor new bytes
    put_back,  // every block holds its old or its new bytes, not all the new ones
    finished,  // every block holds its new bytes: the job had written everything
};
Journal_verdict judge_undo_journal(const Undo_journal& journal, const File_handle& image);

// Writes the journal's runs back into the image and syncs it; false on any failure.
bool put_back(const File_handle& image, const Undo_journal& journal);

// Looks for the journal of an interrupted job on the image (under the image's real name or,
// recorded for the same file, under another name in that folder), reading it piece by piece
// (never more at once than a few blocks, whatever lies there). A journal whose blocks all
// hold their new bytes is deleted and the image kept; a whole one that fits otherwise is played
// back (old bytes written, image synced, journal deleted). An empty journal, one of zeros or one
// cut while it was written is deleted silently (the image was not touched before it was synced).
// Returns the notice for the user (put back, or finished but not closed), or nothing. Throws the
// stale-journal, in-the-way, make-the-image-writable and in-use messages. Messages name shown,
// the path as the user gave it (image_path when empty).
std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const std::string& shown = {});

// The same for an image already opened and locked by the caller.
std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const File_handle& locked_image, bool writable,
                                                  const std::string& shown = {});
