// The output that changes the picked image itself: the runs through the undo journal, then the
// form's end step (a CHD rebuilt and renamed over the original), so that the log is written
// only once both are done.
#include "image/image_session.h"
#include "image/in_place_sink.h"
#include "jobs/jobs.h"
#include "jobs/output_rows.h"

namespace {

class In_place_output : public Output_sink {
  public:
    explicit In_place_output(Image_session& session)
        : session_(session), in_place_(session.in_place_disc(), session.source().picked) {}

    // Its only file is the pick, which the job checks against its inputs itself.
    Path_list inputs() const override { return {}; }
    Path_list outputs() const override { return {}; }
    void check() const override {}

    void apply(const Disc_patch& patch) override {
        in_place_.apply(patch);
        session_.finish();
    }

  private:
    Image_session& session_;
    In_place_sink in_place_;
};

std::unique_ptr<Output_sink> make_in_place(const Output_request& request) {
    return std::make_unique<In_place_output>(request.session);
}

}  // namespace

const Output_row in_place_output{.word = "inPlace",
                                 .window_text = "Change the image",
                                 .needs_data_folder = true,
                                 .access = Image_access::read_write,
                                 .make = make_in_place};
