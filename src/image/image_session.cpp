#include "image/image_session.h"

#include <exception>
#include <stdexcept>

#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/leftovers.h"
#include "image/paths.h"
#include "image/undo_journal.h"

std::optional<std::string> play_back_interrupted_job(const std::string& picked) {
    Image_source source;
    try {
        source = resolve_image_source(picked);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Every command that takes an image uses its folder: what killed jobs left there goes.
    sweep_leftovers(undo_journal_path(source.data_path).parent_path());
    if (image_form(source.format).open) {
        return std::nullopt;
    }
    return play_back_undo_journal(source.data_path, picked);
}

namespace {

// The data track opened for a job that writes: locked first, so that a second job fails at
// once and never plays back the first one's journal; then whatever an interrupted job left is
// put back before the check reads it.
std::unique_ptr<Disc_file_on_disk> open_for_writing(const Image_source& source) {
    auto disc = std::make_unique<Disc_file_on_disk>(source.data_path, Open_mode::read_write);
    if (!disc->try_lock(Lock_kind::exclusive)) {
        throw std::runtime_error(image_in_use_message(source.picked));
    }
    play_back_undo_journal(source.data_path, disc->handle(), true, source.picked);
    check_krv_image(*disc, source.picked, source.geometry);
    return disc;
}

std::unique_ptr<Disc_file_on_disk> open_for_reading(const Image_source& source,
                                                    Read_lock read_lock) {
    auto disc = std::make_unique<Disc_file_on_disk>(source.data_path, Open_mode::read);
    if (read_lock == Read_lock::shared && !disc->try_lock(Lock_kind::shared)) {
        throw std::runtime_error(image_in_use_message(source.picked));
    }
    check_krv_image(*disc, source.picked, source.geometry);
    return disc;
}

}  // namespace

Image_session::Image_session(const std::string& picked, Image_access access,
                             const Image_progress& progress, Read_lock read_lock)
    : source_(resolve_image_source(picked)), access_(access) {
    const Image_form& form = image_form(source_.format);
    if (form.open) {
        workspace_ = form.open(source_, access, read_lock, progress);
    }
    // source() gives the workspace's track once workspace_ is set, so this must follow form.open.
    // disc_ is also declared after workspace_ and so is destroyed first, closing the track before
    // the workspace goes.
    disc_ = access == Image_access::read_write ? open_for_writing(source())
                                               : open_for_reading(source(), read_lock);
}

void Image_session::finish() {
    // Not done by a destructor, so a job that throws midway leaves the original CHD as it was.
    if (workspace_ && access_ == Image_access::read_write) {
        workspace_->finish();
    }
}
