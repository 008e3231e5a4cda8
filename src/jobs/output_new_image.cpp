// The output that writes a new image of the pick's form, as the form plans it; the pick is only
// read.
#include "image/image_session.h"
#include "image/new_image.h"
#include "image/new_image_names.h"
#include "jobs/jobs.h"
#include "jobs/output_rows.h"

namespace {

std::unique_ptr<Output_sink> make_new_image(const Output_request& request) {
    return std::make_unique<New_image_sink>(request.session.plan_new_image(request.output.path),
                                            request.output.path, request.output.force,
                                            &request.session.opened());
}

}  // namespace

const Output_row new_image_output{
    .word = "newImage",
    .short_name = "New image",
    .window_text = "New image\u2026",
    .page_text = "New image",
    .page_help = "A randomized copy of the image to download; your file stays as it is.",
    .option = "--output",
    .value_name = "NEW",
    .usage = "randomize into a new image NEW; the picked image stays clean",
    .takes_force = true,
    .default_path = default_new_image_path,
    .player_names_it = true,
    .make = make_new_image};
