/*
 * Makes in-place image writes undoable: a journal keeps the old bytes of the runs a job replaces
 * and checksums of the new ones. Playback finds the journals that belong to an image, scans each
 * for structure and CRC, judges it against the bytes the image holds now, and then restores the
 * old bytes or drops the journal as finished. Scanning and judging read through one piecewise
 * source, so journals in memory and on disk obey the same rules. The image has to stay locked
 * during playback, and a restored image is synced before its journal is removed.
 */
#include "image/undo_journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "files/crc32.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"

namespace {

// Appends the low bytes of value, least significant first: 0x1234 in two bytes becomes 0x34, 0x12.
// Higher bytes are dropped, so the field must be wide enough for the value.
void put_le(std::vector<uint8_t>& out, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The inverse of put_le. Each byte is widened to 64 bits before the shift; bytes must not exceed
// 8.
uint64_t get_le(const uint8_t* in, std::size_t bytes) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= uint64_t{in[i]} << (8 * i);
    }
    return value;
}

// The most a journal is read in one piece, whatever its size: a multiple of the block size.
constexpr std::size_t journal_piece_size = 64 * 1024;
static_assert(journal_piece_size % undo_layout::block_size == 0);

// The journal's bytes, read piece by piece: from its file, or from memory.
class Journal_source {
  public:
    // read_at fills out completely or returns false; the scan and the judging rely on never
    // getting a partial piece.
    virtual ~Journal_source() = default;
    virtual uint64_t size() const = 0;
    virtual bool read_at(uint64_t offset, std::span<uint8_t> out) const = 0;
};

class Journal_file final : public Journal_source {
  public:
    // A negative size counts as zero, since the cast to unsigned would otherwise turn it into a
    // huge one. The size is taken once, so all bounds in a scan refer to the same length.
    explicit Journal_file(const File_handle& file)
        : file_(file), size_(static_cast<uint64_t>(std::max<int64_t>(file.size(), 0))) {}
    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override {
        // Comparing with the remaining bytes, after offset is known to be inside, keeps a large
        // offset from wrapping a sum.
        return offset <= size_ && out.size() <= size_ - offset && file_.read_at(offset, out);
    }

  private:
    // Borrowed: the handle must outlive this source.
    const File_handle& file_;
    uint64_t size_;
};

class Journal_memory final : public Journal_source {
  public:
    // Keeps a view, not a copy, so the bytes must outlive this source and stay unchanged.
    explicit Journal_memory(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
            return false;
        }
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
};

// What differs between the journal layouts before the first run: the magic, the header's length
// and where the run count stands. The check kind also decides how many checksum bytes each run
// carries.
struct Journal_layout {
    Undo_check check;
    const char* magic;
    std::size_t header_size;
    std::size_t run_count_offset;
};

// Scanning, encoding and the identity lookup all go through this table. A layout added here also
// needs its case in checks_size, or its runs would be read at the wrong places.
constexpr Journal_layout journal_layouts[] = {
    {Undo_check::per_block, undo_layout::magic, undo_layout::header_size,
     undo_layout::run_count_offset},
    {Undo_check::whole_run, undo_layout::run_check_magic, undo_layout::header_size,
     undo_layout::run_count_offset},
    {Undo_check::none, undo_layout::earlier_magic, undo_layout::earlier_header_size,
     undo_layout::earlier_run_count_offset},
};

const Journal_layout& layout_of(Undo_check check) {
    for (const Journal_layout& layout : journal_layouts) {
        if (layout.check == check) {
            return layout;
        }
    }
    return journal_layouts[0];
}

// The bytes of checksums between a run's header and its old bytes. For per_block this depends on
// the offset too, because blocks are counted from the start of the image, not of the run.
uint64_t checks_size(Undo_check check, uint64_t offset, uint64_t length) {
    switch (check) {
        case Undo_check::per_block:
            return undo_block_count(offset, length) * undo_layout::check_size;
        case Undo_check::whole_run:
            return undo_layout::check_size;
        case Undo_check::none:
            break;
    }
    return 0;
}

// Where one run lies in the journal.
struct Run_place {
    uint64_t offset = 0;  // in the image
    uint64_t length = 0;
    // Equal to old_at when the layout has no checks.
    uint64_t checks_at = 0;  // in the journal: its checks, then its old bytes
    uint64_t old_at = 0;
    uint64_t end = 0;  // where the next run starts
};

enum class Scan_result {
    no_journal,  // neither a journal nor the start of one: someone's file
    incomplete,  // cut or torn while it was written, before its sync: the image is untouched
    stale,       // whole, but not of this image's size, or larger than its runs need
    whole,
};

// What the scan learned. layout stays null when no magic matched, and the run count is only the
// header's claim until the result is whole.
struct Journal_scan {
    Scan_result result = Scan_result::no_journal;
    const Journal_layout* layout = nullptr;
    uint64_t image_size = 0;
    std::optional<File_identity> identity;
    uint64_t runs = 0;
};

// True as well when offset is at or past the end. A failed read counts as not zero, so a file that
// cannot be read is not taken for a torn journal.
bool zeros_from(const Journal_source& source, uint64_t offset) {
    std::vector<uint8_t> piece;
    for (uint64_t at = offset; at < source.size(); at += piece.size()) {
        piece.resize(
            static_cast<std::size_t>(std::min<uint64_t>(journal_piece_size, source.size() - at)));
        if (!source.read_at(at, piece) ||
            std::any_of(piece.begin(), piece.end(), [](uint8_t byte) { return byte != 0; })) {
            return false;
        }
    }
    return true;
}

// Sums the first body_size bytes piece by piece and compares with the CRC stored right after them.
// The scan uses it for the real end of the file and for an earlier end, where the runs stop short.
bool crc_matches(const Journal_source& source, uint64_t body_size) {
    Crc32 crc;
    std::vector<uint8_t> piece;
    for (uint64_t at = 0; at < body_size; at += piece.size()) {
        piece.resize(
            static_cast<std::size_t>(std::min<uint64_t>(journal_piece_size, body_size - at)));
        if (!source.read_at(at, piece)) {
            return false;
        }
        crc.add(piece);
    }
    std::array<uint8_t, undo_layout::crc_size> stored{};
    return source.read_at(body_size, stored) &&
           crc.value() == get_le(stored.data(), undo_layout::crc_size);
}

// cut: the run's header or data would pass the end of the body, or the header could not be read.
// out_of_place: the header was read, but its range is empty, overlaps the run before it or leaves
// the image.
enum class Run_read { read, cut, out_of_place };

// The run whose header starts at `at`; the journal's body ends at body_end, the run before it
// ended at previous_end in the image.
Run_read read_run(const Journal_source& source, const Journal_scan& scan, uint64_t at,
                  uint64_t body_end, uint64_t previous_end, Run_place& run) {
    using namespace undo_layout;
    std::array<uint8_t, run_header_size> header{};
    if (at > body_end || body_end - at < header.size() || !source.read_at(at, header)) {
        return Run_read::cut;
    }
    run.offset = get_le(header.data() + run_offset_field, u64_size);
    run.length = get_le(header.data() + run_length_field, u32_size);
    // Runs must ascend without overlap, though they may touch: after a run that ended at 4704,
    // offset 4704 is accepted and 4703 is not. A zero length is refused too, which is how a header
    // torn to zeros is noticed.
    if (run.length == 0 || run.offset < previous_end || run.offset > scan.image_size ||
        run.length > scan.image_size - run.offset) {
        return Run_read::out_of_place;
    }
    run.checks_at = at + run_header_size;
    // A run is its header, its checks, then its old bytes, so each place follows from the one
    // before it.
    run.old_at = run.checks_at + checks_size(scan.layout->check, run.offset, run.length);
    run.end = run.old_at + run.length;
    return run.end > body_end ? Run_read::cut : Run_read::read;
}

// A journal's runs read one after the other, from the first (the header read, the body at
// least as long as the header and the CRC).
class Run_reader {
  public:
    Run_reader(const Journal_source& source, const Journal_scan& scan)
        : source_(source),
          scan_(scan),
          at_(scan.layout->header_size),
          body_end_(source.size() - undo_layout::crc_size) {}

    // The next run; the reader moves past it only when it is read.
    Run_read next(Run_place& run) {
        const Run_read read = read_run(source_, scan_, at_, body_end_, previous_end_, run);
        if (read == Run_read::read) {
            at_ = run.end;
            previous_end_ = run.offset + run.length;
        }
        return read;
    }
    // Where the next run's header starts.
    uint64_t at() const { return at_; }

  private:
    const Journal_source& source_;
    const Journal_scan& scan_;
    uint64_t at_;
    uint64_t body_end_;
    // Starts at zero, so the first run may lie anywhere in the image.
    uint64_t previous_end_ = 0;
};

// Calls visit for each run of a whole journal, in order, until it returns false.
bool each_run(const Journal_source& source, const Journal_scan& scan,
              const std::function<bool(const Run_place&)>& visit) {
    Run_reader runs(source, scan);
    for (uint64_t i = 0; i < scan.runs; ++i) {
        Run_place run;
        // A run that no longer reads ends the walk just as a visitor's false does; callers cannot
        // tell the two apart and treat both as failure.
        if (runs.next(run) != Run_read::read || !visit(run)) {
            return false;
        }
    }
    return true;
}

// What lies at the journal's name, read no further than it must be. image_size, where known,
// bounds a file of zeros that may be taken for a torn journal.
Journal_scan scan_journal(const Journal_source& source, std::optional<uint64_t> image_size) {
    using namespace undo_layout;
    Journal_scan scan;
    const uint64_t size = source.size();
    std::array<uint8_t, header_size> header{};
    const std::size_t start = static_cast<std::size_t>(std::min<uint64_t>(size, header.size()));
    // A file that was created but got no bytes is the earliest state of a cut journal.
    if (size == 0) {
        scan.result = Scan_result::incomplete;
        return scan;
    }
    if (!source.read_at(0, std::span(header).first(start))) {
        return scan;
    }
    // A file shorter than the magic is compared only as far as it goes, so the first few bytes of
    // a magic still count as a journal cut short. If such a stub matches several layouts the last
    // one stands, which does not matter: the size check below returns before any run is read.
    const std::size_t compared = std::min(start, magic_size);
    for (const Journal_layout& layout : journal_layouts) {
        if (std::memcmp(header.data(), layout.magic, compared) == 0) {
            scan.layout = &layout;
        }
    }
    if (scan.layout == nullptr) {
        // The size reached the disk, none of the bytes: a journal torn before its sync.
        const bool torn =
            (!image_size || size <= largest_undo_journal(*image_size)) && zeros_from(source, 0);
        scan.result = torn ? Scan_result::incomplete : Scan_result::no_journal;
        return scan;
    }
    // From here a journal's magic was seen, so each early return without another result means it
    // was cut.
    scan.result = Scan_result::incomplete;
    if (size < scan.layout->header_size + crc_size) {
        return scan;
    }
    scan.image_size = get_le(header.data() + image_size_offset, u64_size);
    // The layout without checks has no identity fields; its run count stands elsewhere, which is
    // why that offset comes from the layout.
    if (scan.layout->check != Undo_check::none) {
        scan.identity = File_identity{get_le(header.data() + device_offset, u64_size),
                                      get_le(header.data() + file_number_offset, u64_size)};
    }
    scan.runs = get_le(header.data() + scan.layout->run_count_offset, u32_size);
    // The bound uses the image size the journal itself records. It stops an oversized file before
    // its runs are walked and summed.
    if (size > largest_undo_journal(scan.image_size)) {
        scan.result = Scan_result::stale;
        return scan;
    }
    // The reader refers to this half-filled scan, so layout and image_size must be set before it
    // is made.
    Run_reader runs(source, scan);
    for (uint64_t i = 0; i < scan.runs; ++i) {
        Run_place run;
        const Run_read read = runs.next(run);
        // The result is still incomplete, set above.
        if (read == Run_read::cut) {
            return scan;
        }
        if (read == Run_read::out_of_place) {
            // Zeros from here on: the rest of a torn journal. Anything else lies outside the
            // image or out of order: no journal this program wrote for it.
            scan.result =
                zeros_from(source, runs.at()) ? Scan_result::incomplete : Scan_result::stale;
            return scan;
        }
    }
    const uint64_t body_end = size - crc_size;
    // The runs ended before the CRC's expected place. If a valid CRC stands right where they end,
    // a complete journal has something appended; if not, the body is damaged.
    if (runs.at() < body_end) {
        // A whole journal with more after it is not one this program left.
        scan.result = crc_matches(source, runs.at()) ? Scan_result::stale : Scan_result::incomplete;
        return scan;
    }
    // Only now is the content vouched for: well-placed runs alone do not show that the old bytes
    // arrived intact.
    scan.result = crc_matches(source, body_end) ? Scan_result::whole : Scan_result::incomplete;
    return scan;
}

// Where the piece of a run that starts at `at` ends: with at's block, or with the run (at end).
uint64_t block_piece_end(uint64_t at, uint64_t end) {
    // Blocks are aligned to the image. If blocks were 4096 bytes, a run from 4000 to 4200 would
    // split into 4000 to 4096 and 4096 to 4200. Building and judging a journal share this split,
    // so checksum number n covers the same bytes in both.
    return std::min(end, (at / undo_layout::block_size + 1) * undo_layout::block_size);
}

// Each block of the run holds its old or its new bytes; all_new is cleared when one does not
// hold its new bytes.
bool blocks_fit(const Journal_source& source, const Run_place& run, const File_handle& image,
                bool& all_new) {
    using undo_layout::block_size;
    std::array<uint8_t, block_size> old_bytes{};
    std::array<uint8_t, block_size> now{};
    std::array<uint8_t, undo_layout::check_size> check{};
    const uint64_t end = run.offset + run.length;
    uint64_t index = 0;
    // A job stopped midway can leave some blocks new and others old, so each block is judged by
    // itself. Index counts the blocks of this run and picks the matching checksum.
    for (uint64_t at = run.offset; at < end; ++index) {
        const uint64_t next = block_piece_end(at, end);
        const auto length = static_cast<std::size_t>(next - at);
        const std::span<uint8_t> old_block = std::span(old_bytes).first(length);
        const std::span<uint8_t> now_block = std::span(now).first(length);
        // The old bytes lie at the same distance from old_at as the block does from the run's
        // start.
        if (!source.read_at(run.old_at + (at - run.offset), old_block) ||
            !source.read_at(run.checks_at + index * undo_layout::check_size, check) ||
            !image.read_at(at, now_block)) {
            return false;
        }
        const bool is_old = std::equal(old_block.begin(), old_block.end(), now_block.begin());
        // The new bytes are not in the journal, only their checksum, so new is recognised by CRC
        // and old by direct comparison. A block can be both when the job did not change it.
        const bool is_new = undo_crc(now_block) == get_le(check.data(), undo_layout::check_size);
        // Bytes that are neither came from somewhere else; restoring over them would destroy
        // another change.
        if (!is_old && !is_new) {
            return false;
        }
        // This is only ever cleared, so the caller must start it as true and can pass it through
        // all runs.
        all_new = all_new && is_new;
        at = next;
    }
    return true;
}

// The earlier layout: the run holds its old or its new bytes as a whole.
bool whole_run_fits(const Journal_source& source, const Run_place& run, const File_handle& image,
                    bool& all_new) {
    // One checksum covers the run, so it is known only after the last piece, while the comparison
    // with the old bytes is gathered along the way. A run that is partly old and partly new fits
    // neither and fails.
    Crc32 crc;
    bool is_old = true;
    std::vector<uint8_t> old_piece;
    std::vector<uint8_t> now;
    for (uint64_t done = 0; done < run.length; done += now.size()) {
        const auto length =
            static_cast<std::size_t>(std::min<uint64_t>(journal_piece_size, run.length - done));
        old_piece.resize(length);
        now.resize(length);
        if (!source.read_at(run.old_at + done, old_piece) ||
            !image.read_at(run.offset + done, now)) {
            return false;
        }
        // Once a piece differs this stays false, but reading goes on because the CRC still needs
        // the rest.
        is_old = is_old && old_piece == now;
        crc.add(now);
    }
    std::array<uint8_t, undo_layout::check_size> check{};
    if (!source.read_at(run.checks_at, check)) {
        return false;
    }
    const bool is_new = crc.value() == get_le(check.data(), undo_layout::check_size);
    all_new = all_new && is_new;
    return is_old || is_new;
}

// Decides what a whole journal means for the image as it is now. It reads but never writes; the
// caller acts on the verdict.
Journal_verdict judge(const Journal_source& source, const Journal_scan& scan,
                      const File_handle& image) {
    const int64_t size = image.size();
    // An image of another size is not the one the journal describes, and its offsets could point
    // at unrelated bytes.
    if (size < 0 || static_cast<uint64_t>(size) != scan.image_size) {
        return Journal_verdict::stale;
    }
    const Undo_check check = scan.layout->check;
    if (check == Undo_check::none) {
        // Nothing to tell the new bytes by: what an interrupted job of that time left.
        return Journal_verdict::put_back;
    }
    // Stays true when there are no runs, so a journal without any is judged finished.
    bool all_new = true;
    const bool fits = each_run(source, scan, [&](const Run_place& run) {
        return check == Undo_check::per_block ? blocks_fit(source, run, image, all_new)
                                              : whole_run_fits(source, run, image, all_new);
    });
    if (!fits) {
        return Journal_verdict::stale;
    }
    return all_new ? Journal_verdict::finished : Journal_verdict::put_back;
}

// Restores the old bytes of all runs, also where the image already holds them. Repeating it gives
// the same bytes, so a put-back that was itself interrupted can start over from the journal.
bool put_back_from(const Journal_source& source, const Journal_scan& scan,
                   const File_handle& image) {
    std::vector<uint8_t> piece;
    const bool written = each_run(source, scan, [&](const Run_place& run) {
        for (uint64_t done = 0; done < run.length; done += piece.size()) {
            piece.resize(static_cast<std::size_t>(
                std::min<uint64_t>(journal_piece_size, run.length - done)));
            if (!source.read_at(run.old_at + done, piece) ||
                !image.write_at(run.offset + done, piece)) {
                return false;
            }
        }
        return true;
    });
    // The sync is part of success: the caller deletes the journal next, and until the old bytes
    // are on disk the journal is their only sure copy.
    return written && image.sync();
}

// The file a journal of the current layouts was written for, from its header alone.
std::optional<File_identity> recorded_identity(const std::filesystem::path& journal) {
    const File_handle file = open_existing(journal, Open_mode::read);
    if (!file.is_open()) {
        return std::nullopt;
    }
    const Journal_file source(file);
    std::array<uint8_t, undo_layout::header_size> header{};
    // A file shorter than the full header cannot name its image and is passed over.
    if (!source.read_at(0, header)) {
        return std::nullopt;
    }
    for (const Journal_layout& layout : journal_layouts) {
        // The full magic is compared here, unlike in the scan. The layout without checks records
        // no identity, so such a journal is found only under the image's own name.
        if (layout.check != Undo_check::none &&
            std::memcmp(header.data(), layout.magic, undo_layout::magic_size) == 0) {
            return File_identity{
                get_le(header.data() + undo_layout::device_offset, undo_layout::u64_size),
                get_le(header.data() + undo_layout::file_number_offset, undo_layout::u64_size)};
        }
    }
    return std::nullopt;
}

// The journals of the image: the one at its own name, then those that record the same file
// under another name in that folder (a job through a hard link), in the order of their names.
std::vector<std::filesystem::path> journals_of(const std::string& image_path,
                                               const std::optional<File_identity>& identity) {
    namespace fs = std::filesystem;
    const fs::path own = undo_journal_path(image_path);
    std::vector<fs::path> found;
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link at the journal's name still
    // counts as something there.
    if (fs::exists(fs::symlink_status(own, error))) {
        found.push_back(own);
    }
    // Without an identity there is nothing to match other names by.
    if (!identity) {
        return found;
    }
    // A bare file name has an empty parent, which cannot be listed; the current folder stands in
    // for it.
    const fs::path folder = own.parent_path().empty() ? fs::path(".") : own.parent_path();
    std::vector<fs::path> others;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = utf8_text(it->path().filename());
        std::error_code ignored;
        // The journal at the image's own name is already in the list and must not be played twice.
        // Links are skipped, as are folders and other special files.
        if (!name.ends_with(undo_layout::suffix) || it->path().filename() == own.filename() ||
            !it->is_regular_file(ignored) || it->is_symlink(ignored)) {
            continue;
        }
        // identity has a value here, so a file that yields none never matches.
        if (recorded_identity(it->path()) == identity) {
            others.push_back(it->path());
        }
    }
    // A directory is listed in no particular order; sorting makes playback the same each time. The
    // image's own journal still comes first.
    std::sort(others.begin(), others.end());
    found.insert(found.end(), others.begin(), others.end());
    return found;
}

// What became of one journal: nothing to do, old bytes restored, or the job's writes found
// complete.
enum class Played { nothing, put_back, finished };

// Plays back one journal of the locked image.
Played play_back_one(const std::filesystem::path& journal_path, const File_handle& locked_image,
                     bool writable, const std::string& shown) {
    // The listing was made earlier, and the name may be gone by now.
    if (file_kind(journal_path) == File_kind::missing) {
        return Played::nothing;
    }
    refuse_special_file(journal_path);
    const File_handle file = open_existing(journal_path, Open_mode::read);
    if (!file.is_open()) {
        throw std::runtime_error(cannot_open_message(utf8_text(journal_path)));
    }
    const Journal_file source(file);
    const int64_t image_size = locked_image.size();
    // The image's size limits how large a file of zeros may be and still pass for a torn journal.
    // If the size is unknown that limit falls away here, but judge then refuses the image.
    const Journal_scan scan =
        scan_journal(source, image_size >= 0 ? std::optional<uint64_t>(image_size) : std::nullopt);
    // For a journal that has been dealt with. A failure throws, because a journal that stays
    // behind would be judged again on the next run, when the image may have changed.
    const auto remove_journal = [&] {
        if (!remove_name(journal_path) || !sync_folder(journal_path.parent_path())) {
            throw std::runtime_error(cannot_write_file_message(utf8_text(journal_path)));
        }
    };
    switch (scan.result) {
        case Scan_result::no_journal:
            // Someone's log or notes under that name: never ours to delete.
            throw std::runtime_error(journal_in_the_way_message(utf8_text(journal_path), shown));
        case Scan_result::incomplete:
            // Cut while it was written: the image was not touched yet.
            remove_name(journal_path);
            // The outcome is not checked: a cut journal that stays is recognised as cut again next
            // time and changes nothing in the image.
            sync_folder(journal_path.parent_path());
            return Played::nothing;
        case Scan_result::stale:
            throw std::runtime_error(journal_mismatch_message(utf8_text(journal_path), shown));
        case Scan_result::whole:
            break;
    }
    const Journal_verdict verdict = judge(source, scan, locked_image);
    if (verdict == Journal_verdict::stale) {
        throw std::runtime_error(journal_mismatch_message(utf8_text(journal_path), shown));
    }
    // Each block or run already holds its new bytes, so the job got its writes through and stopped
    // before removing the journal. The image is left as it is, which works for a read-only one
    // too.
    if (verdict == Journal_verdict::finished) {
        remove_journal();
        return Played::finished;
    }
    // Asked only once bytes really have to be restored. The journal stays, so playback can succeed
    // after the image is made writable.
    if (!writable) {
        throw std::runtime_error(make_image_writable_message(shown));
    }
    // A failure here also leaves the journal in place for another attempt.
    if (!put_back_from(source, scan, locked_image)) {
        throw std::runtime_error(cannot_write_image_message(shown));
    }
    remove_journal();
    return Played::put_back;
}

}  // namespace

uint32_t undo_crc(std::span<const uint8_t> bytes) {
    return crc32_of(bytes);
}

uint64_t undo_block_count(uint64_t offset, uint64_t length) {
    // Without this, length - 1 would wrap for an empty run at offset 0.
    if (length == 0) {
        return 0;
    }
    // Last block touched minus first, plus one. If blocks were 4096 bytes, offset 4000 with length
    // 200 would touch blocks 0 and 1 and give 2, although 200 bytes would fit in one.
    return (offset + length - 1) / undo_layout::block_size - offset / undo_layout::block_size + 1;
}

uint64_t largest_undo_journal(uint64_t image_size) {
    // Each run costs at most its header and two partial blocks' checks besides its old bytes,
    // and the runs a job writes are whole sectors: double the image with a margin holds them.
    constexpr uint64_t margin = 1024 * 1024;
    return undo_layout::header_size + undo_layout::crc_size + 2 * image_size + margin;
}

std::filesystem::path undo_journal_path(const std::string& image_path) {
    const std::filesystem::path given = path_from_utf8(image_path);
    std::error_code error;
    // Links in the path are resolved, so an image opened through a symbolic link leads to the same
    // journal as the file itself. If that fails, the path is used as given.
    std::filesystem::path real = std::filesystem::weakly_canonical(given, error);
    if (error || real.empty()) {
        real = given;
    }
    // Appends to the file name itself; the slash operator would make the suffix a separate path
    // component.
    real += undo_layout::suffix;
    return real;
}

// Builds the journal from the runs of patch_sectors before they are written. The runs have to be
// in ascending order without overlap and before and after equally long, or the encoded journal
// would not scan as whole.
Undo_journal undo_journal_for(uint64_t image_size, const File_identity& identity,
                              const std::vector<Raw_run>& runs) {
    Undo_journal journal;
    journal.image_size = image_size;
    journal.identity = identity;
    journal.check = Undo_check::per_block;
    for (const Raw_run& run : runs) {
        // The checksum of the whole run is filled in too, but with the per_block check chosen
        // above the encoder stores only the block checksums.
        Undo_run undo{run.offset, run.before, undo_crc(run.after), {}};
        const uint64_t end = run.offset + run.after.size();
        for (uint64_t at = run.offset; at < end;) {
            const uint64_t next = block_piece_end(at, end);
            undo.new_block_crcs.push_back(undo_crc(std::span(run.after).subspan(
                static_cast<std::size_t>(at - run.offset), static_cast<std::size_t>(next - at))));
            at = next;
        }
        journal.runs.push_back(std::move(undo));
    }
    return journal;
}

std::vector<uint8_t> encode_undo_journal(const Undo_journal& journal) {
    using namespace undo_layout;
    // The checked layouts have identity fields in their headers, so a journal without an identity
    // falls back to the layout that has neither.
    const Undo_check check = journal.identity ? journal.check : Undo_check::none;
    const Journal_layout& layout = layout_of(check);
    std::vector<uint8_t> out(layout.magic, layout.magic + magic_size);
    put_le(out, journal.image_size, u64_size);
    if (journal.identity) {
        put_le(out, journal.identity->device, u64_size);
        put_le(out, journal.identity->file_number, u64_size);
    }
    put_le(out, journal.runs.size(), u32_size);
    // The order of fields must match what read_run expects: offset, length, checks, old bytes. No
    // count of checks is stored; the reader derives it from offset and length, so new_block_crcs
    // must hold exactly one entry per block touched.
    for (const Undo_run& run : journal.runs) {
        put_le(out, run.offset, u64_size);
        put_le(out, run.bytes.size(), u32_size);
        if (check == Undo_check::whole_run) {
            put_le(out, run.new_crc, check_size);
        } else if (check == Undo_check::per_block) {
            for (const uint32_t crc : run.new_block_crcs) {
                put_le(out, crc, check_size);
            }
        }
        out.insert(out.end(), run.bytes.begin(), run.bytes.end());
    }
    // The argument is evaluated before put_le appends anything, so the CRC covers all bytes before
    // it, header included.
    put_le(out, crc32_of(out), crc_size);
    return out;
}

// Gives a journal only when the scan finds it whole; cut, foreign and mismatched bytes all give
// nothing. Runs are copied out, so the result does not depend on the input afterwards.
std::optional<Undo_journal> decode_undo_journal(std::span<const uint8_t> bytes) {
    const Journal_memory source(bytes);
    const Journal_scan scan = scan_journal(source, std::nullopt);
    if (scan.result != Scan_result::whole) {
        return std::nullopt;
    }
    Undo_journal journal;
    journal.image_size = scan.image_size;
    journal.identity = scan.identity;
    journal.check = scan.layout->check;
    each_run(source, scan, [&](const Run_place& run) {
        Undo_run undo;
        undo.offset = run.offset;
        undo.bytes.resize(static_cast<std::size_t>(run.length));
        // The checks fill the gap between checks_at and old_at. For the layout without checks that
        // gap is empty and the loop below does not run.
        std::vector<uint8_t> checks(static_cast<std::size_t>(run.old_at - run.checks_at));
        source.read_at(run.old_at, undo.bytes);
        source.read_at(run.checks_at, checks);
        for (std::size_t at = 0; at < checks.size(); at += undo_layout::check_size) {
            const auto crc =
                static_cast<uint32_t>(get_le(checks.data() + at, undo_layout::check_size));
            if (journal.check == Undo_check::whole_run) {
                undo.new_crc = crc;
            } else {
                undo.new_block_crcs.push_back(crc);
            }
        }
        journal.runs.push_back(std::move(undo));
        return true;
    });
    return journal;
}

// Encodes the journal and scans it like a file, so one set of rules decides for both. A journal
// whose runs are badly ordered or outside its image size therefore comes back as stale.
Journal_verdict judge_undo_journal(const Undo_journal& journal, const File_handle& image) {
    const std::vector<uint8_t> bytes = encode_undo_journal(journal);
    const Journal_memory source(bytes);
    const Journal_scan scan = scan_journal(source, std::nullopt);
    return scan.result == Scan_result::whole ? judge(source, scan, image) : Journal_verdict::stale;
}

// Undoes a job from the journal still in memory, without judging the image first. It stops at the
// first failed write and then skips the sync, so false can mean that some runs are already
// restored.
bool put_back(const File_handle& image, const Undo_journal& journal) {
    for (const Undo_run& run : journal.runs) {
        if (!image.write_at(run.offset, run.bytes)) {
            return false;
        }
    }
    return image.sync();
}

std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const File_handle& locked_image, bool writable,
                                                  const std::string& shown) {
    const std::string& named = shown.empty() ? image_path : shown;
    bool put_back_any = false;
    bool finished_any = false;
    // All journals are handled before a message is chosen. One that throws ends the loop, leaving
    // those after it untouched for the next run.
    for (const auto& journal : journals_of(image_path, file_identity(locked_image.fd()))) {
        const Played played = play_back_one(journal, locked_image, writable, named);
        put_back_any = put_back_any || played == Played::put_back;
        finished_any = finished_any || played == Played::finished;
    }
    // If some journals were put back and others finished, the put-back is reported, since it
    // changed the image.
    if (put_back_any) {
        return image_put_back_message(named);
    }
    if (finished_any) {
        return job_not_closed_message(named);
    }
    return std::nullopt;
}

std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const std::string& shown) {
    const std::filesystem::path image = path_from_utf8(image_path);
    // The common case: with no journal the image is neither opened nor locked.
    if (journals_of(image_path, file_identity(image)).empty()) {
        return std::nullopt;
    }
    const std::string& named = shown.empty() ? image_path : shown;
    refuse_special_file(image);
    bool writable = true;
    // Reading is enough to judge a journal and to drop a finished one, so an image that cannot be
    // opened for writing is still tried; a put-back is then refused later.
    File_handle handle = open_existing(image, Open_mode::read_write);
    if (!handle.is_open()) {
        writable = false;
        handle = open_existing(image, Open_mode::read);
    }
    if (!handle.is_open()) {
        throw std::runtime_error(unless_held(image, image_path, cannot_open_message(image_path)));
    }
    // A job that is still running owns its journal.
    if (!try_lock(handle, Lock_kind::exclusive)) {
        // Judging its journal now would find a half-written image and undo work that is still
        // going on.
        throw std::runtime_error(image_in_use_message(named));
    }
    // The journals are listed again under the lock, so one that its job removed in the meantime is
    // no longer considered.
    return play_back_undo_journal(image_path, handle, writable, shown);
}
