// The image a job works on, from the path the user picked: resolved once through the forms
// table, opened as the job's disc by its form (an interrupted job's writes put back on the
// way, its notice kept for the job's result) and checked.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "image/disc_file_on_disk.h"
#include "image/disc_image.h"
#include "image/image_forms.h"
#include "image/image_progress.h"
#include "image/image_source.h"

class Image_session {
  public:
    // Throws the image messages ("Cannot open the file: " naming the data track, the in-use,
    // journal and check messages naming the pick); nothing changed. A failure after an
    // interrupted job was put back throws the failure nested in an Interrupted_job_notice.
    Image_session(const std::string& picked, const Disc_request& request,
                  Image_form_table forms = image_forms());

    // The pick as resolved: its form, the data track's file and geometry, the pick as given.
    const Image_source& source() const { return source_; }
    // The job's disc, open and checked, for the session's length.
    const Disc_file& disc() const { return opened_->disc(); }
    // The file a job in place writes; throws std::logic_error unless opened for writing.
    Disc_file_on_disk& in_place_disc();
    // The notice of an interrupted job put back while opening, for the job's result.
    const std::optional<std::string>& notice() const { return opened_->notice(); }

    // What --output NEW writes for this pick (NEW as the user gave it).
    New_image_plan plan_new_image(const std::filesystem::path& new_image) const;
    // The form's own work for the job, for the tool that makes a new image of it.
    Opened_disc& opened() { return *opened_; }

    // Call after the job's last write in place: the form's end step (a CHD rebuilt and renamed
    // over the original).
    void finish();

  private:
    Image_source source_;
    std::unique_ptr<Opened_disc> opened_;
};

// What a job tells of an interrupted job it put back when the job itself then fails: the
// notice is the message, the job's own failure is nested inside (std::rethrow_if_nested).
class Interrupted_job_notice : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Runs work (the rest of a job); a failure after an interrupted job was put back (notice) is
// thrown nested in an Interrupted_job_notice, so the user hears of both.
template <class Work>
auto with_notice(const std::optional<std::string>& notice, Work work) -> decltype(work()) {
    try {
        return work();
    } catch (...) {
        if (notice) {
            std::throw_with_nested(Interrupted_job_notice(*notice));
        }
        throw;
    }
}
