#include "image/chd_workspace.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "files/durable.h"
#include "image/child_process.h"
#include "image/free_space.h"
#include "image/image_errors.h"
#include "image/paths.h"

namespace {

constexpr char chdman_program[] = "chdman";
constexpr char extracted_cue[] = "image.cue";
constexpr char extracted_bin[] = "image.bin";
constexpr char new_chd[] = "new.chd";

std::filesystem::path folder_of(const std::string& path) {
    const std::filesystem::path folder = path_from_utf8(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// ".krv-chd-1234-0" -> 1234
Process_id owner_of(const std::string& name) {
    const std::string rest = name.substr(sizeof chd_workspace_prefix - 1);
    return static_cast<Process_id>(std::strtoull(rest.c_str(), nullptr, 10));
}

// chdman as found in PATH; the message that says how to get it when it is not there.
std::filesystem::path chdman_for(const std::string& chd_path) {
    const auto program = find_program(chdman_program);
    if (!program) {
        throw std::runtime_error(chdman_missing_message(chd_path));
    }
    return *program;
}

std::filesystem::path make_workspace(const std::filesystem::path& folder) {
    const std::string stem = chd_workspace_prefix + std::to_string(current_process_id()) + "-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path candidate = folder / (stem + std::to_string(attempt));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            return candidate;
        }
        if (error) {
            break;
        }
    }
    throw std::runtime_error(cannot_write_file_message(path_to_utf8(folder / (stem + "0"))));
}

// The new CHD reaches the disk before it takes the original's name.
void sync_file(const std::filesystem::path& file) {
    const File_handle handle = open_existing(file, Open_mode::read_write);
    if (handle.is_open()) {
        handle.sync();
    }
}

}  // namespace

void remove_leftover_workspaces(const std::filesystem::path& folder) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = path_to_utf8(it->path().filename());
        std::error_code ignored;
        if (name.rfind(chd_workspace_prefix, 0) == 0 && it->is_directory(ignored) &&
            (owner_of(name) == current_process_id() || !process_is_running(owner_of(name)))) {
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
}

Chd_workspace::Chd_workspace(const std::string& chd_path, bool will_write,
                             const Image_progress& progress)
    : chd_path_(chd_path), chdman_(chdman_for(chd_path), progress, chd_path) {
    const std::filesystem::path chd = path_from_utf8(chd_path);
    const std::filesystem::path beside = folder_of(chd_path);
    // A read-only CHD stays read-only: the new one would otherwise be renamed over it.
    if (will_write && !can_write(chd)) {
        throw std::runtime_error(cannot_open_message(chd_path));
    }
    remove_leftover_workspaces(beside);
    info_ = chdman_.info(chd);

    // The extracted disc, and for a job that writes the new CHD.
    std::error_code error;
    const uint64_t chd_bytes = std::filesystem::file_size(chd, error);
    std::vector<uint64_t> sizes = {info_.logical_bytes};
    if (will_write && !error) {
        sizes.push_back(chd_bytes);
    }
    require_free_space(beside, sizes, chd_path);

    folder_ = make_workspace(beside);
    try {
        chdman_.extract(chd, folder_ / extracted_cue, folder_ / extracted_bin);
        source_ = resolve_image_source(path_to_utf8(folder_ / extracted_cue));
    } catch (...) {
        std::filesystem::remove_all(folder_, error);
        throw;
    }
    source_.format = Image_format::chd;
    source_.picked = chd_path;
}

Chd_workspace::~Chd_workspace() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

void Chd_workspace::create_copy(const std::filesystem::path& chd) {
    chdman_.create(folder_ / extracted_cue, chd, info_);
    chdman_.verify(chd);
    sync_file(chd);
}

uint64_t Chd_workspace::original_bytes() const {
    std::error_code error;
    const uint64_t bytes = std::filesystem::file_size(path_from_utf8(chd_path_), error);
    return error ? 0 : bytes;
}

void Chd_workspace::replace_original() {
    const std::filesystem::path made = folder_ / new_chd;
    create_copy(made);
    if (!replace_name(made, path_from_utf8(chd_path_))) {
        throw std::runtime_error(cannot_write_image_message(chd_path_));
    }
    // Until its folder is synced, a power cut could bring the original back after success.
    sync_folder(folder_of(chd_path_));
}
