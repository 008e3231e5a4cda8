#include "image/image_session.h"

Image_session::Image_session(const std::string& picked, Image_access access,
                             const Image_progress& progress)
    : source_(resolve_image_source(picked)), access_(access) {
    if (source_.format == Image_format::chd) {
        chd_ =
            std::make_unique<Chd_workspace>(picked, access == Image_access::read_write, progress);
    }
}

void Image_session::finish() {
    if (chd_ && access_ == Image_access::read_write) {
        chd_->replace_original();
    }
}
