#include "image/image_session.h"

#include <exception>
#include <stdexcept>

Image_session::Image_session(const std::string& picked, const Disc_request& request,
                             Image_form_table forms)
    : source_(resolve_image_source(picked, forms)), opened_(source_.form->open(source_, request)) {
    with_notice(notice(), [&] { check_krv_image(disc(), source_.picked, source_.geometry); });
}

Disc_file_on_disk& Image_session::in_place_disc() {
    Disc_file_on_disk* disc = opened_->in_place();
    if (disc == nullptr) {
        throw std::logic_error("the image was opened to read only");
    }
    return *disc;
}

New_image_plan Image_session::plan_new_image(const std::filesystem::path& new_image) const {
    return source_.form->plan_new_image(source_, new_image);
}

void Image_session::finish() {
    opened_->finish();
}
