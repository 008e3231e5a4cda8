// The randomize job as the page runs it: the data files come from the picked image itself, and
// the changed runs are kept for the page, which makes the new image or the PPF patch from them.
// The player's files are only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/disc_file.h"
#include "image/disc_patch.h"
#include "image/image_source.h"
#include "jobs/jobs.h"
#include "jobs/option_set.h"

struct Page_job {
    Job_result result;
    Disc_patch patch;
    std::string log;
    std::string spoiler;  // empty when not asked for
};

// disc is the data track of source, checked as the game's (check_pick). work is a folder of the
// job's own (the log, the spoiler), removed again at the end; config_dir holds the default
// configuration files. Throws std::runtime_error with krvrand's message.
Page_job page_randomize(const Image_source& source, const Disc_file& disc,
                        const Option_set& options, bool spoiler, const std::string& work,
                        const std::string& config_dir);

// The job's PPF patch, byte for byte what krvrand --ppf writes for the same job: the same
// description (version and settings code) and records.
std::vector<uint8_t> page_ppf_patch(const Page_job& job);
