// The randomize job as the page runs it: the data files come from the picked image itself, and
// the image is changed only in the worker's view of it (the player's file stays as it is; the
// worker keeps every write for the new image).
#pragma once

#include <string>

#include "jobs/jobs.h"
#include "jobs/option_set.h"

struct Page_job {
    Job_result result;
    std::string log;
    std::string spoiler;  // empty when not asked for
};

// picked names a file in the working directory; work is an empty folder for the job's own
// files (the data files, the log, the spoiler), removed again at the end; config_dir holds the
// default configuration files. Throws std::runtime_error with krvrand's message.
Page_job page_randomize(const std::string& picked, const Option_set& options, bool spoiler,
                        const std::string& work, const std::string& config_dir);
