#include "image/image_session.h"

#include <exception>
#include <stdexcept>

#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"
#include "image/undo_journal.h"

std::optional<std::string> play_back_interrupted_job(const std::string& picked) {
    Image_source source;
    try {
        source = resolve_image_source(picked);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (source.format == Image_format::chd) {
        return std::nullopt;
    }
    // Every command that takes an image uses its folder: what killed jobs left there goes.
    remove_leftover_temporaries(undo_journal_path(source.data_path).parent_path());
    return play_back_undo_journal(source.data_path, picked);
}

Image_session::Image_session(const std::string& picked, Image_access access,
                             const Image_progress& progress)
    : source_(resolve_image_source(picked)), access_(access) {
    if (source_.format != Image_format::chd) {
        return;
    }
    if (access == Image_access::read_write) {
        // The CHD is replaced only by a rename, so its own lock keeps a second writing job from
        // rebuilding it from the same original at the same time.
        chd_lock_ = open_existing(path_from_utf8(picked), Open_mode::read_write);
        if (chd_lock_.is_open() && !try_lock(chd_lock_, Lock_kind::exclusive)) {
            throw std::runtime_error(image_in_use_message(picked));
        }
    }
    chd_ = std::make_unique<Chd_workspace>(picked, access == Image_access::read_write, progress);
}

void Image_session::finish() {
    if (chd_ && access_ == Image_access::read_write) {
        chd_->replace_original();
    }
}
