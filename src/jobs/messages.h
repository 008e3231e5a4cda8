// The user-facing texts of the jobs: success lines, warnings and the refusals of a job that
// would write over one of its own inputs. Paths are escaped (escaped_text).
#pragma once

#include <string>
#include <vector>

#include "files/escaped_text.h"
#include "jobs/job_hint.h"

inline constexpr char export_success_message[] = "The file has been exported Successfully";
inline constexpr char import_success_message[] = "The file has been imported Successfully";
inline constexpr char test_folder_error_message[] = "Error creating folder test";
// A seed box holding anything but a whole number in range (the window and the web page).
inline constexpr char bad_seed_message[] = "The seed must be a whole number from 0 to 4294967295";

inline std::string output_is_input_message(const std::string& output) {
    return "The file \"" + escaped_text(output) +
           "\" is also an input of this job; choose another path.";
}

// A configuration file the job's randomizers read is not there: the job goes on as the
// randomizers do without it (what it then changes is effect), and says so, as another game
// comes out than with the file.
inline std::string missing_config_message(const std::string& name,
                                          const std::vector<std::string>& places,
                                          const std::string& effect) {
    std::string looked;
    for (const std::string& place : places) {
        looked += (looked.empty() ? "" : ", ") + escaped_text(place);
    }
    return "Note: " + name + " was not found (looked in: " + looked + "); " + effect;
}
inline constexpr char missing_chaos_model_effect[] = "chaos models leave every model as it is.";
inline constexpr char missing_exception_skill_effect[] =
    "techniques and technique effects are then drawn from every technique, the story's own "
    "included.";

inline std::string log_not_written_message(const std::string& log) {
    return "Warning: the option log \"" + escaped_text(log) + "\" could not be written.";
}

// The summary line of an export that kept the folder's earlier, differing files.
inline std::string replaced_files_message(const std::string& folder) {
    return "The earlier files that differed were moved to " + escaped_text(folder);
}

// The summary line of an export into a folder that did not exist: it made it and its parents.
inline std::string created_folder_message(const std::string& folder) {
    return "Created the folder " + escaped_text(folder);
}

// The name of the folder that keeps them: "replaced-YYYYMMDD-HHMMSS".
inline constexpr char replaced_folder_prefix[] = "replaced-";
