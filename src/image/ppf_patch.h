// A PPF 3.0 patch of the data track: what PS1 emulators apply when they find STEM.ppf beside
// the image. Offsets count from the data track's first sector as if every sector were 2352
// bytes, so one patch fits the track however it is stored (2352 or 2448 bytes, inside a CHD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "image/disc_patch.h"

namespace ppf_layout {
inline constexpr char magic[] = "PPF30";
inline constexpr std::size_t magic_offset = 0;
inline constexpr std::size_t magic_size = 5;
inline constexpr std::size_t method_offset = 5;
inline constexpr uint8_t method_ppf3 = 2;
inline constexpr std::size_t description_offset = 6;
inline constexpr std::size_t description_size = 50;
inline constexpr std::size_t image_type_offset = 56;
inline constexpr uint8_t image_type_bin = 0;
inline constexpr std::size_t block_check_offset = 57;  // 0: no 1024-byte block to compare
inline constexpr std::size_t undo_data_offset = 58;    // 0: records hold no old bytes
inline constexpr std::size_t reserved_offset = 59;
inline constexpr std::size_t header_size = 60;
// A record: the offset (little-endian), the length, then that many bytes.
inline constexpr std::size_t record_offset_size = 8;
inline constexpr std::size_t record_length_size = 1;
inline constexpr std::size_t record_header_size = record_offset_size + record_length_size;
inline constexpr std::size_t max_record_bytes = 255;
}  // namespace ppf_layout

static_assert(ppf_layout::description_offset + ppf_layout::description_size ==
              ppf_layout::image_type_offset);
static_assert(ppf_layout::reserved_offset + 1 == ppf_layout::header_size);

// "KRV Randomizer VERSION CODE": who made the patch, and the game it gives.
std::string ppf_description(std::string_view version, std::string_view settings_code);

// Whether the file at path is a PPF 3.0 patch whose description names this program, as one
// an earlier run wrote: a new patch may replace it without asking. Anything else (another
// tool's patch, a file too short, one that cannot be read) is not.
bool is_own_ppf_patch(const std::filesystem::path& path);

// A file at path that is not one of this program's patches is replaced only with force; throws
// "The file "PATCH" is not a patch of this program; choose another name or add --force."
void refuse_foreign_patch(const std::filesystem::path& path, bool force);

// The patch's bytes: the header with description (padded with spaces to its field, cut past
// it), then one record per stretch of differing bytes in ascending order, split at 255 bytes;
// stretches fewer than 9 bytes apart share a record (9 is what a record's own header costs).
// Subchannel bytes are never part of a record. Throws std::runtime_error when a run lies
// outside the data track.
std::vector<uint8_t> encode_ppf_patch(const Disc_patch& patch, std::string_view description);

// Writes the job's patch as a PPF file, whole: a temporary file, synced, renamed over path.
class Ppf_sink : public Output_sink {
  public:
    // force: another program's file at path is replaced too.
    Ppf_sink(std::filesystem::path path, std::string description, bool force)
        : path_(std::move(path)), description_(std::move(description)), force_(force) {}

    std::vector<std::filesystem::path> inputs() const override { return {}; }
    std::vector<std::filesystem::path> outputs() const override { return {path_}; }
    // The patch's folder is there, its name is no folder, device or pipe, and (unless force)
    // no other program's file.
    void check() const override;
    // Throws the whole-file messages; an earlier file at path stays as it was then.
    void apply(const Disc_patch& patch) override;

  private:
    std::filesystem::path path_;
    std::string description_;
    bool force_;
};
