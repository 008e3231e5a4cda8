/*
 * Picks the window's text for a failed job by the error's dynamic type: a replacement message when
 * chdman is needed, the bare message, or the message with a hint below it.
 */
#include "app/job_hints.h"

#include "image/image_errors.h"
#include "jobs/job_hint.h"

QString job_error_text(const std::exception& error, Hint_wording wording) {
    // The window offers its own choices where the command line names options.
    if (dynamic_cast<const Chdman_needed_error*>(&error) != nullptr) {
        // Comes before the wording is looked at, so it applies to exports too.
        return QString::fromStdString(chdman_needed_message(false));
    }
    const QString text = QString::fromUtf8(error.what());
    const auto* hinted = dynamic_cast<const Hinted_error*>(&error);
    if (hinted == nullptr || wording == Hint_wording::none) {
        return text;
    }
    const Job_kind job =
        wording == Hint_wording::randomize ? Job_kind::randomize : Job_kind::import_files;
    return text + u'\n' + QString::fromStdString(hint_text(hinted->hint(), job, Front_end::window));
}
