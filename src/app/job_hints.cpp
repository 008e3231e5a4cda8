/*
 * Builds the text of a job's error box from the exception's message and, for a Hinted_error, a
 * second line picked by hint kind and wording.
 */
#include "app/job_hints.h"

#include "jobs/job_hint.h"

namespace {
const char* hint_for(Job_hint hint, Hint_wording wording) {
    // Anything but randomize gets the import texts; none never arrives here, because
    // job_error_text returns before the call.
    const bool randomize = wording == Hint_wording::randomize;
    switch (hint) {
        case Job_hint::export_first:
            return randomize ? missing_data_hint : import_missing_data_hint;
        case Job_hint::make_writable:
            return randomize ? read_only_image_hint : import_read_only_image_hint;
    }
    return nullptr;
}
}  // namespace

QString job_error_text(const std::exception& error, Hint_wording wording) {
    const QString text = QString::fromUtf8(error.what());
    const auto* hinted = dynamic_cast<const Hinted_error*>(&error);
    if (hinted == nullptr || wording == Hint_wording::none) {
        return text;
    }
    const char* hint = hint_for(hinted->hint(), wording);
    // A null hint leaves the message without a trailing line feed.
    return hint == nullptr ? text : text + u'\n' + QString::fromLatin1(hint);
}
