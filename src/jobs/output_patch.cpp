// The output that writes a PPF patch of the data track, STEM.ppf beside the pick unless the
// player names another; the pick is only read.
#include "image/image_session.h"
#include "image/new_image_names.h"
#include "image/ppf_patch.h"
#include "jobs/jobs.h"
#include "jobs/option_code.h"
#include "jobs/output_rows.h"

namespace {

std::unique_ptr<Output_sink> make_patch(const Output_request& request) {
    // The header holds the game's settings code.
    return std::make_unique<Ppf_sink>(
        request.output.path,
        ppf_description(program_version, option_code(request.options, *request.options.seed)));
}

}  // namespace

const Output_row patch_output{"patch",
                              "Patch",
                              "Patch for emulators (.ppf)",
                              "Patch for emulators (.ppf)",
                              "Emulators apply it when it lies beside the image with the same "
                              "name.",
                              "--ppf",
                              "PATCH",
                              "write a PPF patch for emulators; the picked image stays clean",
                              false,
                              false,
                              Image_access::read_only,
                              default_patch_path,
                              false,
                              is_own_ppf_patch,
                              make_patch};
