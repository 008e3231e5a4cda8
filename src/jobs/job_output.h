// The randomize job through the row of its output.
#pragma once

#include <string>

#include "jobs/jobs.h"

// randomize_job through settings.output's row. A pick written in place is locked exclusively;
// for the other outputs it is read under a shared lock and never changes, and with an empty
// data_folder the data files come from the pick. Every check on the output's names comes
// before anything is written.
Job_result randomize_through_output(const std::string& image_path, const std::string& data_folder,
                                    const Option_set& options, const Job_settings& settings,
                                    const Image_progress& progress, Image_form_table forms);
