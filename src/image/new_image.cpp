#include "image/new_image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "files/durable.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/cue_sheet.h"
#include "image/final_name.h"
#include "image/free_space.h"
#include "image/image_errors.h"
#include "image/leftovers.h"
#include "image/paths.h"
#include "platform/file_copy.h"

namespace fs = std::filesystem;

namespace {

constexpr char cue_suffix[] = ".cue";
constexpr char ccd_suffix[] = ".ccd";
constexpr char chd_suffix[] = ".chd";
constexpr char track_suffix[] = ".bin";
constexpr char clone_cd_image_suffix[] = ".img";
constexpr char clone_cd_subchannel_suffix[] = ".sub";
constexpr unsigned new_file_mode = 0666;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ends_with_suffix(const fs::path& path, const char* suffix) {
    return lower(path_to_utf8(path.extension())) == suffix;
}

fs::path folder_of(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// NEW without its suffix, in NEW's folder, with another ending: STEM + ending.
fs::path stem_with(const fs::path& new_image, const std::string& ending) {
    return new_image.parent_path() / path_from_utf8(path_to_utf8(new_image.stem()) + ending);
}

std::string track_name(std::size_t number, std::size_t count, const fs::path& new_image) {
    if (count == 1) {
        return path_to_utf8(stem_with(new_image, track_suffix).filename());
    }
    const std::string digits = (number < 10 ? "0" : "") + std::to_string(number);
    return path_to_utf8(stem_with(new_image, " (Track " + digits + ")" + track_suffix).filename());
}

std::vector<New_image_file> plan_cue_sheet(const Image_source& source, const fs::path& new_image) {
    const fs::path cue = path_from_utf8(source.picked);
    const File_bytes bytes = read_whole_file(cue);
    const std::string text(bytes.begin(), bytes.end());
    const std::vector<std::string> names = cue_file_names(text);
    std::vector<New_image_file> files;
    std::vector<std::string> new_names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = find_cue_file(folder_of(cue), names[i]);
        if (!found) {
            throw std::runtime_error(
                cannot_open_message(path_to_utf8(folder_of(cue) / path_from_utf8(names[i]))));
        }
        new_names.push_back(track_name(i + 1, names.size(), new_image));
        New_image_file file;
        file.from = *found;
        file.to = new_image.parent_path() / path_from_utf8(new_names.back());
        std::error_code error;
        file.data_track = fs::equivalent(*found, path_from_utf8(source.data_path), error);
        files.push_back(file);
    }
    New_image_file sheet;
    sheet.to = new_image;
    sheet.text = cue_sheet_with_file_names(text, new_names);
    files.push_back(sheet);
    return files;
}

std::vector<New_image_file> plan_clone_cd(const Image_source& source, const fs::path& new_image) {
    const fs::path ccd = path_from_utf8(source.picked);
    std::vector<New_image_file> files;
    files.push_back(
        {path_from_utf8(source.data_path), stem_with(new_image, clone_cd_image_suffix), true, ""});
    const std::string sub_name = path_to_utf8(ccd.stem()) + clone_cd_subchannel_suffix;
    if (const auto sub = find_cue_file(folder_of(ccd), sub_name)) {
        files.push_back({*sub, stem_with(new_image, clone_cd_subchannel_suffix), false, ""});
    }
    files.push_back({ccd, new_image, false, ""});
    return files;
}

void require_suffix(const fs::path& new_image, const std::string& shown, const char* suffix) {
    if (!ends_with_suffix(new_image, suffix)) {
        throw std::runtime_error(new_image_suffix_message(shown, suffix));
    }
}

uint64_t size_of(const New_image_file& file) {
    if (file.from.empty()) {
        return file.text.size();
    }
    std::error_code error;
    const uint64_t size = fs::file_size(file.from, error);
    return error ? 0 : size;
}

// NEW's folder is there, no name of the new image is taken (unless force) or something other
// than a file, and the folder has room for files of these sizes.
void check_targets(const std::string& new_image, const std::vector<fs::path>& targets, bool force,
                   const std::vector<uint64_t>& sizes) {
    const fs::path folder = folder_of(path_from_utf8(new_image));
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error(output_folder_message(new_image));
    }
    sweep_leftovers(folder);
    for (const fs::path& target : targets) {
        refuse_special_file(target);
        if (!force && fs::exists(fs::symlink_status(target, error))) {
            throw std::runtime_error(output_exists_message(utf8_text(target)));
        }
    }
    require_free_space(folder, sizes, new_image);
}

// Writes the patch's runs into file. Returns 0 or the errno of a failure; throws when a run lies
// past the file's end.
int write_runs(const File_handle& file, const Disc_patch& patch) {
    const int64_t size = file.size();
    for (const Raw_run& run : patch.runs) {
        if (size < 0 || run.offset + run.after.size() > static_cast<uint64_t>(size)) {
            throw std::runtime_error(change_outside_track_message);
        }
        if (!file.write_at(run.offset, run.after)) {
            return errno != 0 ? errno : EIO;
        }
    }
    return 0;
}

// One file of the new image under its temporary name, removed unless it was renamed.
struct Made_file {
    fs::path temporary;
    fs::path target;
    bool renamed = false;
};

void remove_made(const std::vector<Made_file>& made) {
    for (const Made_file& file : made) {
        remove_name(file.renamed ? file.target : file.temporary);
    }
}

}  // namespace

std::vector<New_image_file> plan_new_image(const Image_source& source,
                                           const std::string& new_image) {
    const fs::path target = path_from_utf8(new_image);
    switch (source.format) {
        case Image_format::cue_sheet:
            require_suffix(target, new_image, cue_suffix);
            return plan_cue_sheet(source, target);
        case Image_format::clone_cd:
            require_suffix(target, new_image, ccd_suffix);
            return plan_clone_cd(source, target);
        case Image_format::raw_2352:
        case Image_format::raw_2448:
        case Image_format::chd:
            break;
    }
    return {{path_from_utf8(source.data_path), target, true, ""}};
}

New_image_sink::New_image_sink(const Image_source& source, std::string new_image, bool force)
    : new_image_(std::move(new_image)), force_(force), files_(plan_new_image(source, new_image_)) {}

std::vector<fs::path> New_image_sink::inputs() const {
    std::vector<fs::path> inputs;
    for (const New_image_file& file : files_) {
        if (!file.from.empty()) {
            inputs.push_back(file.from);
        }
    }
    return inputs;
}

std::vector<fs::path> New_image_sink::outputs() const {
    // NEW (renamed last) first: a refusal names the name the user gave when it applies.
    std::vector<fs::path> outputs = {files_.back().to};
    for (std::size_t i = 0; i + 1 < files_.size(); ++i) {
        outputs.push_back(files_[i].to);
    }
    return outputs;
}

void New_image_sink::check() const {
    std::vector<uint64_t> sizes;
    for (const New_image_file& file : files_) {
        sizes.push_back(size_of(file));
    }
    check_targets(new_image_, outputs(), force_, sizes);
}

void New_image_sink::apply(const Disc_patch& patch) {
    uint64_t needed = 0;
    for (const New_image_file& file : files_) {
        needed += size_of(file);
    }
    std::vector<Made_file> made;
    try {
        for (const New_image_file& file : files_) {
            made.push_back({{}, file.to, false});
            File_handle copy =
                create_temporary_beside(file.to, new_file_mode, made.back().temporary);
            if (!copy.is_open()) {
                made.pop_back();
                throw std::runtime_error(output_folder_message(new_image_));
            }
            bool written = true;
            int failure = 0;
            if (file.from.empty()) {
                written = copy.write_all(std::span<const uint8_t>(
                    reinterpret_cast<const uint8_t*>(file.text.data()), file.text.size()));
                failure = written ? 0 : errno;
            } else {
                const File_handle original = open_existing(file.from, Open_mode::read);
                const int64_t size = original.is_open() ? original.size() : -1;
                if (size < 0) {
                    throw std::runtime_error(cannot_open_message(utf8_text(file.from)));
                }
                failure = copy_file_bytes(original.fd(), copy.fd(), static_cast<uint64_t>(size));
                if (failure == 0 && file.data_track) {
                    failure = write_runs(copy, patch);
                }
                written = failure == 0;
            }
            if (written) {
                written = copy.sync();
                failure = written ? 0 : errno;
            }
            written = copy.close() && written;
            if (!written) {
                throw std::runtime_error(failure == ENOSPC
                                             ? free_space_message(new_image_, needed)
                                             : cannot_write_file_message(utf8_text(file.to)));
            }
        }
        for (Made_file& file : made) {
            // The sheet or control file (last) names the others: their names reach the disk first.
            if (&file == &made.back() && made.size() > 1) {
                sync_folder(folder_of(path_from_utf8(new_image_)));
            }
            take_final_name(file.temporary, file.target, force_);
            file.renamed = true;
        }
    } catch (...) {
        remove_made(made);
        sync_folder(folder_of(path_from_utf8(new_image_)));
        throw;
    }
    sync_folder(folder_of(path_from_utf8(new_image_)));
}

New_chd_sink::New_chd_sink(Chd_workspace& workspace, std::string new_image, bool force)
    : workspace_(workspace), new_image_(std::move(new_image)), force_(force) {
    require_suffix(path_from_utf8(new_image_), new_image_, chd_suffix);
}

std::vector<fs::path> New_chd_sink::inputs() const {
    return {path_from_utf8(workspace_.source().picked)};
}

std::vector<fs::path> New_chd_sink::outputs() const {
    return {path_from_utf8(new_image_)};
}

void New_chd_sink::check() const {
    check_targets(new_image_, outputs(), force_, {workspace_.original_bytes()});
}

void New_chd_sink::apply(const Disc_patch& patch) {
    // The extracted disc is this job's own copy: the changes go straight into it.
    const fs::path track = path_from_utf8(workspace_.source().data_path);
    File_handle file = open_existing(track, Open_mode::read_write);
    if (!file.is_open()) {
        throw std::runtime_error(cannot_open_message(utf8_text(track)));
    }
    const int failure = write_runs(file, patch);
    const bool written = failure == 0 && file.sync();
    if (!file.close() || !written) {
        throw std::runtime_error(cannot_write_file_message(utf8_text(track)));
    }
    // A fresh temporary name beside NEW; chdman makes the file itself.
    const fs::path target = path_from_utf8(new_image_);
    fs::path temporary;
    File_handle placeholder = create_temporary_beside(target, new_file_mode, temporary);
    const bool reserved = placeholder.is_open();
    placeholder.close();
    if (!reserved || !remove_name(temporary)) {
        throw std::runtime_error(output_folder_message(new_image_));
    }
    try {
        workspace_.create_copy(temporary);
        take_final_name(temporary, target, force_);
    } catch (...) {
        remove_name(temporary);
        throw;
    }
    sync_folder(folder_of(target));
}
