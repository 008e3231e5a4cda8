/*
 * Carries out the plan for a new image, either by writing each planned file here or by handing the
 * work to the plan's make function. A file's bytes come from the first source that applies: a file
 * to copy, a read function, or text held in the plan. When files are written here, all are
 * complete under temporary names before the first rename, and an exception removes what was made.
 * apply() does not repeat the folder and space checks of check(), so a caller runs check() first.
 */
#include "image/new_image.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/final_name.h"
#include "image/free_space.h"
#include "image/image_errors.h"
#include "image/leftovers.h"
#include "image/paths.h"
#include "platform/file_copy.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

uint64_t size_of(const New_image_file& file) {
    if (file.from.empty()) {
        return file.read ? file.size : file.text.size();
    }
    std::error_code error;
    // A size that cannot be read counts as 0 instead of throwing; the copy opens the file itself
    // and reports the failure then.
    const uint64_t size = fs::file_size(file.from, error);
    return error ? 0 : size;
}

// One file of the new image under its temporary name, removed unless it was renamed.
struct Made_file {
    fs::path temporary;
    fs::path target;
    // Tells remove_made which name the file has now: the temporary one before the rename, the
    // target after it.
    bool renamed = false;
};

void remove_made(const std::vector<Made_file>& made) {
    for (const Made_file& file : made) {
        remove_name(file.renamed ? file.target : file.temporary);
    }
}

// Bytes read from the pick another way (a CHD's track), a buffer at a time.
int write_read_bytes(const New_image_file& file, const File_handle& out) {
    constexpr std::size_t buffer_bytes = std::size_t{1} << 20;
    std::vector<uint8_t> buffer(buffer_bytes);
    for (uint64_t done = 0; done < file.size;) {
        // The last part is shorter: a size of 2,500,000 gives counts of 1,048,576, 1,048,576 and
        // 402,848. Comparing as uint64_t keeps a large remainder from being cut before min sees
        // it.
        const auto count =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), file.size - done));
        const std::span<uint8_t> part(buffer.data(), count);
        // A failed read throws, while a failed write returns its errno so that the caller can tell
        // a full disk from other errors.
        if (!file.read(done, part)) {
            throw std::runtime_error(cannot_write_file_message(utf8_text(file.to)));
        }
        if (!out.write_at(done, part)) {
            // EIO stands in when errno is 0, because returning 0 would mean success.
            return errno != 0 ? errno : EIO;
        }
        done += count;
    }
    return 0;
}

}  // namespace

int write_new_image_file(const New_image_file& file, const File_handle& out,
                         const Disc_patch* patch) {
    int failure = 0;
    if (!file.from.empty()) {
        const File_handle original = open_existing(file.from, Open_mode::read);
        // The -1 sends a file that did not open into the same refusal as one whose size is
        // negative.
        const int64_t size = original.is_open() ? original.size() : -1;
        if (size < 0) {
            throw std::runtime_error(cannot_open_message(utf8_text(file.from)));
        }
        failure = copy_file_bytes(original.fd(), out.fd(), static_cast<uint64_t>(size));
    } else if (file.read) {
        failure = write_read_bytes(file, out);
    } else if (!out.write_all(std::span<const uint8_t>(
                   reinterpret_cast<const uint8_t*>(file.text.data()), file.text.size()))) {
        failure = errno != 0 ? errno : EIO;
    }
    // The runs overwrite bytes already in place, so they come after the copy, and only if it
    // succeeded.
    if (failure == 0 && file.data_track && patch != nullptr) {
        failure = write_patch_runs(out, *patch);
    }
    return failure;
}

New_image_sink::New_image_sink(New_image_plan plan, fs::path new_image, bool force,
                               Opened_disc* disc)
    : plan_(std::move(plan)), disc_(disc), new_image_(std::move(new_image)), force_(force) {}

std::vector<fs::path> New_image_sink::inputs() const {
    std::vector<fs::path> inputs;
    for (const New_image_file& file : plan_.files) {
        if (!file.from.empty()) {
            inputs.push_back(file.from);
        }
    }
    return inputs;
}

std::vector<fs::path> New_image_sink::outputs() const {
    // NEW (renamed last) first: a refusal names the name the user gave when it applies.
    std::vector<fs::path> outputs = {new_image_};
    for (const New_image_file& file : plan_.files) {
        // NEW already heads the list, so skipping it here keeps it from appearing twice.
        if (file.to != new_image_) {
            outputs.push_back(file.to);
        }
    }
    return outputs;
}

std::vector<uint64_t> New_image_sink::sizes() const {
    std::vector<uint64_t> sizes;
    for (const New_image_file& file : plan_.files) {
        sizes.push_back(size_of(file));
    }
    // What a tool makes counts as one more file in the space check.
    if (plan_.made_bytes != 0) {
        sizes.push_back(plan_.made_bytes);
    }
    return sizes;
}

uint64_t New_image_sink::needed_bytes() const {
    uint64_t needed = 0;
    for (const uint64_t size : sizes()) {
        needed += size;
    }
    return needed;
}

void New_image_sink::check() const {
    const std::string shown = utf8_text(new_image_);
    const fs::path folder = folder_of(new_image_);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error(output_folder_message(shown));
    }
    // Comes after the folder is known to exist and before the space check, so that room freed from
    // killed jobs counts.
    sweep_leftovers(folder);
    for (const fs::path& target : outputs()) {
        refuse_special_file(target);
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name. The special-file check above applies even with force.
        if (!force_ && fs::exists(fs::symlink_status(target, error))) {
            throw std::runtime_error(output_exists_message(utf8_text(target)));
        }
    }
    require_free_space(folder, sizes(), shown);
}

void New_image_sink::apply(const Disc_patch& patch) {
    // A plan with a make function never has its files list written here, though inputs(),
    // outputs() and sizes() still read that list.
    if (plan_.make) {
        make_image(patch);
    } else {
        write_files(patch);
    }
}

void New_image_sink::write_files(const Disc_patch& patch) const {
    const std::string shown = utf8_text(new_image_);
    std::vector<Made_file> made;
    try {
        for (const New_image_file& file : plan_.files) {
            // The entry goes in before the file is created, so that a failure from here on finds
            // it in the list. It is taken out again below if no file could be opened.
            made.push_back({{}, file.to, false});
            File_handle copy =
                create_temporary_beside(file.to, new_file_mode, made.back().temporary);
            if (!copy.is_open()) {
                made.pop_back();
                throw std::runtime_error(output_folder_message(shown));
            }
            int failure = write_new_image_file(file, copy, &patch);
            bool written = failure == 0;
            if (written) {
                written = copy.sync();
                // errno is read here, before close() can change it; it later decides between the
                // free-space message and the general one.
                failure = written ? 0 : errno;
            }
            // close() stands first in the expression so that it runs even when the write or sync
            // has failed.
            written = copy.close() && written;
            if (!written) {
                throw std::runtime_error(failure == ENOSPC
                                             ? free_space_message(shown, needed_bytes())
                                             : cannot_write_file_message(utf8_text(file.to)));
            }
        }
        // Renaming starts only after the loop above has finished every file, so a write failure
        // leaves no target name touched.
        for (Made_file& file : made) {
            // The sheet or control file (last) names the others: their names reach the disk first.
            if (&file == &made.back() && made.size() > 1) {
                sync_folder(folder_of(new_image_));
            }
            take_final_name(file.temporary, file.target, force_);
            file.renamed = true;
        }
    } catch (...) {
        remove_made(made);
        sync_folder(folder_of(new_image_));
        throw;
    }
    sync_folder(folder_of(new_image_));
}

void New_image_sink::make_image(const Disc_patch& patch) const {
    // The tool makes the file itself, under a free name beside NEW.
    const std::optional<fs::path> free_name = free_temporary_name_beside(new_image_);
    if (!free_name) {
        throw std::runtime_error(output_folder_message(utf8_text(new_image_)));
    }
    const fs::path& temporary = *free_name;
    try {
        // The disc is optional in the constructor, so a plan with a make function needs this test
        // before the dereference below.
        if (disc_ == nullptr) {
            throw std::logic_error("a new image made by a tool needs the opened pick");
        }
        plan_.make(*disc_, patch, temporary);
        // Reached only if make returned without throwing, so NEW never names a file the tool gave
        // up on.
        take_final_name(temporary, new_image_, force_);
    } catch (...) {
        remove_name(temporary);
        throw;
    }
    sync_folder(folder_of(new_image_));
}
