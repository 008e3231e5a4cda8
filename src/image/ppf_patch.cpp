/*
 * Encodes a disc patch as PPF3 bytes and guards the file it would replace. Runs are taken by
 * ascending offset, their bytes mapped to a plain 2352-byte sector view, and the changed stretches
 * cut into records behind a fixed-size header. The start of the description doubles as the mark
 * that tells this program's patches from foreign ones, so changing it would make patches already
 * written count as foreign.
 */
#include "image/ppf_patch.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/leftovers.h"
#include "image/paths.h"

namespace {

// The description's start, in every patch this program writes.
constexpr std::string_view maker = "KRV Randomizer ";

// Stretches closer than this share a record: the bytes between cost less than a new header.
constexpr std::size_t join_distance = ppf_layout::record_header_size;

// One byte of the data track in the 2352-byte view: where it lies and what the job makes it.
struct Track_byte {
    uint64_t offset = 0;
    uint8_t after = 0;
    // Unchanged bytes stay in the list as well, because a record may have to span them.
    bool changed = false;
};

// The run's bytes outside the subchannel, in order; consecutive entries have consecutive
// offsets, since dropping the subchannel bytes is exactly what closes the 2448-byte stride.
std::vector<Track_byte> track_bytes(const Raw_run& run, const Disc_patch& patch) {
    const Sector_geometry& geometry = patch.geometry;
    // The code below reads before and after by the same index and subtracts the first sector's
    // offset unsigned, so unequal sizes or an early run must be refused first.
    if (run.before.size() != run.after.size() || run.offset < geometry.first_sector_offset ||
        run.offset + run.after.size() > patch.disc_size) {
        throw std::runtime_error(change_outside_track_message);
    }
    std::vector<Track_byte> bytes;
    bytes.reserve(run.after.size());
    for (std::size_t i = 0; i < run.after.size(); ++i) {
        // With a stride of 2448 and a first sector at 0, disc offset 5000 is byte 104 of sector 2
        // and maps to 2 * 2352 + 104 = 4808. Disc offset 2400 lies past byte 2351 of sector 0, so
        // it is skipped.
        const uint64_t from_start = run.offset + i - geometry.first_sector_offset;
        const uint64_t sector = from_start / geometry.stride;
        const uint64_t within = from_start % geometry.stride;
        if (within >= raw_sector::size) {
            continue;
        }
        bytes.push_back(
            {sector * raw_sector::size + within, run.after[i], run.before[i] != run.after[i]});
    }
    return bytes;
}

void append_record(std::vector<uint8_t>& out, const std::vector<Track_byte>& bytes,
                   std::size_t first, std::size_t last) {
    uint64_t offset = bytes[first].offset;
    // Stores the offset with its lowest byte first: 0x1234 begins 34 12, and zeros fill the rest.
    for (std::size_t i = 0; i < ppf_layout::record_offset_size; ++i) {
        out.push_back(static_cast<uint8_t>(offset & 0xFF));
        offset >>= 8;
    }
    // The length has a single byte, so the caller must keep the stretch short enough;
    // append_records does so through max_record_bytes.
    out.push_back(static_cast<uint8_t>(last - first + 1));
    for (std::size_t i = first; i <= last; ++i) {
        out.push_back(bytes[i].after);
    }
}

void append_records(std::vector<uint8_t>& out, const std::vector<Track_byte>& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (!bytes[at].changed) {
            ++at;
            continue;
        }
        const std::size_t first = at;
        // last moves only onto changed bytes, so a record starts and ends with a change and
        // carries no unchanged tail. Changes at positions 0 and 3, if within join_distance, give
        // one record of 4 bytes that includes the two between.
        std::size_t last = at;
        for (std::size_t next = at + 1;
             next < bytes.size() && next - first < ppf_layout::max_record_bytes &&
             next - last <= join_distance;
             ++next) {
            if (bytes[next].changed) {
                last = next;
            }
        }
        append_record(out, bytes, first, last);
        // Resumes right behind the record, not where the search stopped, so changes beyond the
        // length limit go into the next record.
        at = last + 1;
    }
}

}  // namespace

std::string ppf_description(std::string_view version, std::string_view settings_code) {
    return std::string(maker) + std::string(version) + " " + std::string(settings_code);
}

bool is_own_ppf_patch(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, ppf_layout::header_size> header{};
    // A file that cannot be opened or is shorter than a header fails this read and counts as
    // foreign.
    if (!file.read(header.data(), static_cast<std::streamsize>(header.size()))) {
        return false;
    }
    const std::string_view bytes(header.data(), header.size());
    return bytes.substr(ppf_layout::magic_offset, ppf_layout::magic_size) == ppf_layout::magic &&
           bytes.substr(ppf_layout::description_offset).starts_with(maker);
}

std::vector<uint8_t> encode_ppf_patch(const Disc_patch& patch, std::string_view description) {
    std::vector<uint8_t> out(ppf_layout::header_size, 0);
    std::copy_n(ppf_layout::magic, ppf_layout::magic_size, out.begin() + ppf_layout::magic_offset);
    out[ppf_layout::method_offset] = ppf_layout::method_ppf3;
    // A longer description is cut to the field, and a shorter one keeps the spaces filled in
    // before the copy.
    const std::size_t shown = std::min(description.size(), ppf_layout::description_size);
    auto field = out.begin() + ppf_layout::description_offset;
    std::fill_n(field, ppf_layout::description_size, ' ');
    std::copy_n(description.begin(), shown, field);
    out[ppf_layout::image_type_offset] = ppf_layout::image_type_bin;
    out[ppf_layout::block_check_offset] = 0;
    out[ppf_layout::undo_data_offset] = 0;
    out[ppf_layout::reserved_offset] = 0;

    // Sorting pointers leaves the const patch in its own order and copies no run's bytes.
    std::vector<const Raw_run*> runs;
    for (const Raw_run& run : patch.runs) {
        runs.push_back(&run);
    }
    std::sort(runs.begin(), runs.end(),
              [](const Raw_run* a, const Raw_run* b) { return a->offset < b->offset; });
    for (const Raw_run* run : runs) {
        append_records(out, track_bytes(*run, patch));
    }
    return out;
}

void refuse_foreign_patch(const std::filesystem::path& path, bool force) {
    // A name that does not exist passes, since only a regular file can be a foreign patch here.
    if (!force && file_kind(path) == File_kind::regular && !is_own_ppf_patch(path)) {
        throw std::runtime_error(foreign_patch_message(utf8_text(path)));
    }
}

void Ppf_sink::check() const {
    // Runs whatever force_ says; force_ only lifts the foreign-patch refusal below.
    refuse_special_file(path_);
    std::error_code error;
    if (!std::filesystem::is_directory(folder_of(path_), error)) {
        throw std::runtime_error(output_folder_message(utf8_text(path_)));
    }
    refuse_foreign_patch(path_, force_);
}

void Ppf_sink::apply(const Disc_patch& patch) {
    sweep_leftovers(path_.parent_path());
    // The whole patch is encoded before the write is called, so a run outside the track throws
    // while the file at path_ is still untouched.
    write_whole_file(path_, encode_ppf_patch(patch, description_));
}
