/*
 * Accepts a lone command-line argument as the disc image and, when there is one, writes it into
 * the image box; otherwise the box keeps its text.
 */
#include "app/image_argument.h"

#include <QLineEdit>
#include <QString>

#include "app/widget_handles.h"

std::optional<std::string> image_argument(const std::vector<std::string>& arguments) {
    // The empty test must come before the second front(), which is undefined on an empty string.
    if (arguments.size() != 1 || arguments.front().empty() || arguments.front().front() == '-') {
        return std::nullopt;
    }
    return arguments.front();
}

void preset_image(const Widget_handles& handles, const std::vector<std::string>& arguments) {
    if (const auto image = image_argument(arguments)) {
        handles.krv_bin_edit_box->setText(QString::fromStdString(*image));
    }
}
