/*
 * Extracts a CHD's tracks into a scratch folder and has chdman build a new CHD from them. The
 * constructor makes the folder, writes the plan's files there in order and notes where the cue
 * sheet and data track went; make_chd then passes that cue sheet to chdman and syncs the result,
 * and the destructor deletes the folder. Folder names carry the process id, which the sweep for
 * leftovers reads back to tell a dead run's folder from one in use.
 */
#include "image/chd_workspace.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "files/utf8_path.h"
#include "image/image_errors.h"
#include "image/new_image.h"
#include "image/paths.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr char chdman_program[] = "chdman";
constexpr char workspace_cue_name[] = "image.cue";

// ".krv-chd-1234-0" -> 1234
Process_id owner_of(const std::string& name) {
    // The caller must have checked the prefix: substr throws on a shorter name. sizeof counts the
    // terminating zero, hence the 1 taken off; strtoull stops at the dash before the attempt
    // number and gives 0 when no digits follow the prefix.
    const std::string rest = name.substr(sizeof chd_workspace_prefix - 1);
    return static_cast<Process_id>(std::strtoull(rest.c_str(), nullptr, 10));
}

std::filesystem::path make_workspace(const std::filesystem::path& folder) {
    const std::string stem = chd_workspace_prefix + std::to_string(current_process_id()) + "-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path candidate = folder / (stem + std::to_string(attempt));
        std::error_code error;
        // An existing folder gives false without an error, so the next number is tried; a real
        // error ends the loop at once.
        if (std::filesystem::create_directory(candidate, error)) {
            return candidate;
        }
        if (error) {
            break;
        }
    }
    throw std::runtime_error(cannot_write_file_message(path_to_utf8(folder / (stem + "0"))));
}

// One file of the plan, whole, in the folder. It is scratch for chdman, which reads it back at
// once: a crash leaves it to the next sweep, so it is not synced (a disc's worth of syncing
// cost as much as writing the tracks out).
void write_into(const New_image_file& file, const Disc_patch* patch) {
    bool taken = false;
    File_handle out = create_new(file.to, new_file_mode, taken);
    if (!out.is_open()) {
        throw std::runtime_error(cannot_write_file_message(utf8_text(file.to)));
    }
    const int failure = write_new_image_file(file, out, patch);
    const bool written = failure == 0;
    // close() comes first in the test so that it runs after a failed write too; its own failure
    // counts as a failed write.
    if (!out.close() || !written) {
        throw std::runtime_error(cannot_write_file_message(utf8_text(file.to)));
    }
}

}  // namespace

void remove_leftover_workspaces(const std::filesystem::path& folder) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = path_to_utf8(it->path().filename());
        std::error_code ignored;
        // Folders with this process's own id go as well, since ids are reused; so call this only
        // while no workspace of this process is alive in folder.
        if (name.rfind(chd_workspace_prefix, 0) == 0 && it->is_directory(ignored) &&
            (owner_of(name) == current_process_id() || !process_is_running(owner_of(name)))) {
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
}

std::filesystem::path find_chdman() {
    const auto program = find_program_beside_or_in_path(chdman_program);
    if (!program) {
        throw Chdman_needed_error();
    }
    return *program;
}

Chd_info chd_info_of(const Chd_reader& chd) {
    Chd_info info;
    for (const std::string& codec : chd.codecs()) {
        info.codecs += (info.codecs.empty() ? "" : ",") + codec;
    }
    if (info.codecs.empty()) {
        info.codecs = "none";
    }
    info.hunk_bytes = chd.hunk_bytes();
    return info;
}

std::filesystem::path workspace_cue(const std::filesystem::path& folder) {
    return folder / workspace_cue_name;
}

Chd_workspace::Chd_workspace(const std::filesystem::path& beside, const New_image_plan& plan,
                             const Disc_patch* patch, const Image_progress& progress,
                             const std::string& chd_path)
    : folder_(make_workspace(beside)) {
    try {
        uint64_t total = 0;
        for (const New_image_file& file : plan.files) {
            // Only files with read set count, here and in done: sizes 300 and 100 tell 0, then 75.
            // A total of 0 is kept out of the division below.
            total += file.read ? file.size : 0;
        }
        uint64_t done = 0;
        for (const New_image_file& file : plan.files) {
            if (progress.cancel_requested()) {
                throw Job_cancelled(job_cancelled_message(chd_path));
            }
            progress.tell("Extracting", total == 0 ? 0 : 100.0 * double(done) / double(total));
            New_image_file here = file;
            here.to = folder_ / file.to.filename();
            write_into(here, patch);
            done += file.read ? file.size : 0;
            if (file.data_track) {
                data_track_ = here.to;
            }
        }
        progress.tell("Extracting", 100);
        // The plan must not be empty and must end with its cue sheet.
        cue_ = folder_ / plan.files.back().to.filename();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the folder is removed
        // here; the error_code form keeps a failed removal from replacing the exception in flight.
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        throw;
    }
}

Chd_workspace::~Chd_workspace() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

void Chd_workspace::make_chd(const Chdman& chdman, const Chd_info& like,
                             const std::filesystem::path& chd) const {
    // Both steps throw on failure, so only a verified CHD gets as far as the sync.
    chdman.create(cue_, chd, like);
    chdman.verify(chd);
    const File_handle handle = open_existing(chd, Open_mode::read_write);
    if (!handle.is_open() || !handle.sync()) {
        throw std::runtime_error(cannot_write_file_message(utf8_text(chd)));
    }
}
