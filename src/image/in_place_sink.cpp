#include "image/in_place_sink.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "files/utf8_path.h"
#include "image/image_errors.h"
#include "image/undo_journal.h"
#include "platform/file_identity.h"
#include "platform/files.h"

namespace {

// The journal file, written whole and synced together with its folder entry. A file put at its
// name since the job began is not the job's to overwrite (nor to remove on failure).
void write_journal(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                   const std::string& shown) {
    constexpr uint32_t readable_by_all = 0644;
    bool name_taken = false;
    File_handle file = create_new(path, readable_by_all, name_taken);
    std::error_code error;
    if (!file.is_open() && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        throw std::runtime_error(journal_in_the_way_message(utf8_text(path), shown));
    }
    bool written = file.is_open() && file.write_all(bytes) && file.sync();
    written = file.close() && written;
    written = written && sync_folder(path.parent_path());
    if (!written) {
        remove_name(path);
        throw std::runtime_error(cannot_write_file_message(utf8_text(path)));
    }
}

// The user bytes of a run's sectors as the job made them.
std::vector<uint8_t> user_bytes_of(const Raw_run& run, const Sector_geometry& geometry) {
    const std::size_t sectors = run.after.size() / geometry.stride;
    std::vector<uint8_t> user(sectors * raw_sector::user_size);
    for (std::size_t k = 0; k < sectors; ++k) {
        const auto* from = run.after.data() + k * geometry.stride + geometry.user_offset;
        std::copy(from, from + raw_sector::user_size, user.begin() + k * raw_sector::user_size);
    }
    return user;
}

}  // namespace

// The run's sectors through the in-place write itself, which gives them the same raw bytes as
// the patch (the same user bytes over the same sectors, read under the job's lock).
void In_place_sink::write_run(const Raw_run& run, const Sector_geometry& geometry) {
    const std::vector<uint8_t> user = user_bytes_of(run, geometry);
    const auto sectors = static_cast<uint16_t>(run.after.size() / geometry.stride);
    Sector::instance()->write_sectors(disc_, run.offset, sectors, user.data(), user.size(), picked_,
                                      geometry);
}

void In_place_sink::apply(const Disc_patch& patch) {
    if (patch.runs.empty()) {
        return;
    }
    const Undo_journal journal = undo_journal_for(
        disc_.size(), file_identity(disc_.handle().fd()).value_or(File_identity{}), patch.runs);
    const std::filesystem::path journal_path = undo_journal_path(disc_.path());
    write_journal(journal_path, encode_undo_journal(journal), picked_);

    std::string failure;
    try {
        for (const Raw_run& run : patch.runs) {
            write_run(run, patch.geometry);
        }
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    if (failure.empty() && !disc_.sync()) {
        failure = cannot_write_image_message(picked_);
    }
    if (failure.empty() &&
        (!remove_name(journal_path) || !sync_folder(journal_path.parent_path()))) {
        failure = cannot_write_file_message(utf8_text(journal_path));
    }
    if (failure.empty()) {
        return;
    }
    // The job failed part-way: its own journal puts the image back before the error is told.
    // Should that fail too, the journal stays for the next command.
    if (put_back(disc_.handle(), journal)) {
        remove_name(journal_path);
        sync_folder(journal_path.parent_path());
    }
    throw std::runtime_error(failure);
}
