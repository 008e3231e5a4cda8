/*
 * Puts together the advice shown after a failed job: the hint picks the opening words, and for a
 * randomize job the output rows supply the alternatives that avoid the same failure.
 */
#include "jobs/job_hint.h"

#include "jobs/output_rows.h"

namespace {

// "--output or --ppf" / "New image or Patch": the outputs that leave the image alone and, for
// a missing data file, that need no folder.
std::string other_outputs(Job_hint hint, Front_end front_end) {
    std::string names;
    for (const Output_row* row : output_rows()) {
        // Every hint but export_first falls to the access test, so a new hint may need its own
        // case here.
        const bool fits = hint == Job_hint::export_first ? !row->needs_data_folder
                                                         : row->access == Image_access::read_only;
        if (!fits) {
            continue;
        }
        // Tested before the name is added, so the first name gets no separator: two fitting rows
        // give "A or B".
        names += names.empty() ? "" : " or ";
        names += front_end == Front_end::command_line ? row->option : row->short_name;
    }
    return names;
}

}  // namespace

std::string hint_text(Job_hint hint, Job_kind job, Front_end front_end) {
    const bool command_line = front_end == Front_end::command_line;
    std::string text;
    switch (hint) {
        case Job_hint::export_first:
            text = command_line
                       ? "Export the data files from the clean image first (krvrand export)"
                       : "Export the data files from the clean image first";
            break;
        case Job_hint::make_writable:
            text = "The image is read-only; make it writable";
            break;
    }
    if (job == Job_kind::randomize) {
        const std::string others = other_outputs(hint, front_end);
        if (!others.empty()) {
            text += (command_line ? ", or use " : ", or choose ") + others;
            text += hint == Job_hint::export_first ? ", which need no folder" : "";
        }
    }
    // The pieces above carry no full stop, so that the clause of alternatives can follow them.
    return text + ".";
}
