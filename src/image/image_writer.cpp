/*
 * Writes changed data files into a disc image so that a job takes effect whole or is undone. The
 * constructor locks the image and puts back an interrupted job before it opens the stream for
 * reading. write() checks every extent, collects the bytes before and after each change, and hands
 * the differing runs to commit(). That stores the old bytes in a synced journal, writes the new
 * ones, and removes the journal last, so a journal still on disk marks an unfinished job.
 */
#include "image/image_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"
#include "image/undo_journal.h"

namespace {

// End of the executable region: no data file may start before it.
constexpr uint64_t first_data_sector =
    uint64_t{disc_layout::executable_first_sector} + disc_layout::executable_sectors;

// Sorts its own copy, so the caller's order stays. With a fixed order, a damaged table names the
// same file however the models were passed.
std::vector<const Entity_model*> by_name(std::vector<const Entity_model*> models) {
    std::sort(models.begin(), models.end(), [](const Entity_model* a, const Entity_model* b) {
        return std::strcmp(a->file_name(), b->file_name()) < 0;
    });
    return models;
}

// The journal file, written whole and synced together with its folder entry. A file put at its
// name since the job began is not the job's to overwrite (nor to remove on failure).
void write_journal(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                   const std::string& shown) {
    // create_new has to fail on a taken name; that failure is what keeps a foreign file from being
    // overwritten.
    File_handle file = create_new(path);
    std::error_code error;
    if (!file.is_open() && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        throw std::runtime_error(journal_in_the_way_message(utf8_text(path), shown));
    }
    bool written = file.is_open() && file.write_all(bytes) && file.sync();
    // close() stands first so that it runs even after a failed write; the other way round, &&
    // would skip it.
    written = file.close() && written;
    written = written && sync_folder(path.parent_path());
    if (!written) {
        remove_name(path);
        throw std::runtime_error(cannot_write_file_message(utf8_text(path)));
    }
}

}  // namespace

Image_writer::Image_writer(const Image_source& source)
    : path_(source.picked), data_path_(source.data_path) {
    const std::filesystem::path file = path_from_utf8(data_path_);
    refuse_special_file(file);
    handle_ = open_existing(file, Open_mode::read_write);
    if (!handle_.is_open()) {
        throw std::runtime_error(cannot_open_message(data_path_));
    }
    if (!try_lock(handle_, Lock_kind::exclusive)) {
        throw std::runtime_error(image_in_use_message(path_));
    }
    // Runs under the exclusive lock, so the journal found cannot belong to a job still at work,
    // and before size_ and any file are read.
    play_back_undo_journal(data_path_, handle_, true, path_);
    // Reads go through the stream; every write goes through handle_ below.
    open_krv_bin(stream_, source, Image_access::read_only);
    const int64_t size = handle_.size();
    if (size < 0) {
        throw std::runtime_error(cannot_read_image_message(path_));
    }
    size_ = static_cast<uint64_t>(size);
}

// Runs before anything is written, so a damaged table stops the job with the image untouched.
void Image_writer::check_extents(const std::vector<const Entity_model*>& models,
                                 const File_table& table) const {
    struct Extent {
        uint64_t first;
        uint64_t last;
    };
    std::vector<Extent> checked;
    for (const Entity_model* model : by_name(models)) {
        const uint16_t index = model->get_index();
        const uint64_t sectors = table.sectors[index];
        // An absent file has no last sector: first + 0 - 1 would lie before its start, or wrap
        // round at sector 0.
        if (sectors == 0) {
            continue;
        }
        const Extent extent{table.lba[index], uint64_t{table.lba[index]} + sectors - 1};
        if (table.offset(index) + table.geometry.run_bytes(sectors) > size_) {
            throw std::runtime_error(cannot_read_image_message(path_));
        }
        // Ends are inclusive: 100 to 109 overlaps 109 to 120 but not 110 to 120. All runs are read
        // before the first write, so with shared sectors a later run would put old bytes over an
        // earlier change.
        const bool overlaps = std::any_of(checked.begin(), checked.end(), [&](const Extent& e) {
            return extent.first <= e.last && e.first <= extent.last;
        });
        if (extent.first < first_data_sector || overlaps) {
            throw std::runtime_error(
                damaged_file_table_message(path_, model->file_name(), extent.first, extent.last));
        }
        checked.push_back(extent);
    }
}

void Image_writer::write(const std::vector<Entity_model*>& models, const File_table& table) {
    check_extents(std::vector<const Entity_model*>(models.begin(), models.end()), table);
    std::vector<Raw_run> runs;
    for (Entity_model* model : models) {
        Raw_run run = model->patch_in_image(stream_, table);
        // Unchanged files are dropped; if none is left, neither a journal nor a write happens.
        if (run.before != run.after) {
            runs.push_back(std::move(run));
        }
    }
    if (!runs.empty()) {
        commit(runs);
    }
}

void Image_writer::commit(const std::vector<Raw_run>& runs) {
    const Undo_journal journal =
        undo_journal_for(size_, file_identity(handle_.fd()).value_or(File_identity{}), runs);
    const std::filesystem::path journal_path = undo_journal_path(data_path_);
    // Must be on disk before the first write below, or a crash in between would leave changed
    // sectors with no record of their old bytes.
    write_journal(journal_path, encode_undo_journal(journal), path_);

    std::string failure;
    for (const Raw_run& run : runs) {
        if (!handle_.write_at(run.offset, run.after)) {
            failure = cannot_write_image_message(path_);
            break;
        }
    }
    // The new bytes must reach the disk while the journal still exists; removing it first could
    // leave a half-written image that nothing can restore.
    if (failure.empty() && !handle_.sync()) {
        failure = cannot_write_image_message(path_);
    }
    // Removing the journal completes the job. If that fails, the next command would undo the
    // writes, so the job counts as failed and is put back now.
    if (failure.empty() &&
        (!remove_name(journal_path) || !sync_folder(journal_path.parent_path()))) {
        failure = cannot_write_file_message(utf8_text(journal_path));
    }
    if (failure.empty()) {
        return;
    }
    // The job failed part-way: its own journal puts the image back before the error is told.
    // Should that fail too, the journal stays for the next command.
    if (put_back(handle_, journal)) {
        remove_name(journal_path);
        sync_folder(journal_path.parent_path());
    }
    throw std::runtime_error(failure);
}
