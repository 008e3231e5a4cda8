// The randomize job into a new image or a PPF patch, for randomize_job to hand over to.
#pragma once

#include <string>

#include "jobs/jobs.h"

// randomize_job with settings.output a new image or a patch: the pick is read under a shared
// lock and never changes; with an empty data_folder the data files come from the pick. Every
// check on the output's names comes before anything is written.
Job_result randomize_to_output(const std::string& image_path, const std::string& data_folder,
                               const Option_set& options, const Job_settings& settings,
                               const Image_progress& progress, Image_form_table forms);
