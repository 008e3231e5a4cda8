// The output that writes a PPF patch of the data track, STEM.ppf beside the pick unless the
// player names another; the pick is only read.
#include "files/escaped_text.h"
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
        ppf_description(program_version, option_code(request.options, *request.options.seed)),
        request.output.force);
}

// Emulators that look a patch up by the disc's ID rather than beside the image.
std::string patch_note(const std::string& disc_id) {
    return "Emulators that look patches up by the disc's ID want the same file as " +
           escaped_text(disc_id) + " in their patches folder.";
}

}  // namespace

const Output_row patch_output{
    .word = "patch",
    .short_name = "Patch",
    .window_text = "Patch for emulators (.ppf)",
    .page_text = "Patch for emulators (.ppf)",
    .page_help = "Emulators apply it when it lies beside the image with the same name.",
    .option = "--ppf",
    .value_name = "PATCH",
    .usage = "write a PPF patch for emulators; the picked image stays clean",
    .takes_force = true,
    .default_path = default_patch_path,
    .replaces_freely = is_own_ppf_patch,
    .make = make_patch,
    .note = patch_note};
