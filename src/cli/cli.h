// krvrand as a function: what main runs, and what the tests can run in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "image/image_progress.h"

namespace exit_code {
inline constexpr int success = 0;
inline constexpr int job_failed = 1;
inline constexpr int usage = 2;
}  // namespace exit_code

// Runs one parsed command; summaries go to out, warnings to err. Job failures propagate as
// exceptions.
void run_command(const Cli_command& command, std::ostream& out, std::ostream& err,
                 const Image_progress& progress = {});

// Parses and runs the command line (program name excluded). A usage error: reason and usage
// on err, exit 2, nothing read or written. A job failure: the job's message on err, exit 1.
// A command that takes an image first plays back the journal of an interrupted job, with its
// notice on err. err_is_terminal: chdman's progress is shown as a line on err that rewrites
// itself.
int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            bool err_is_terminal = false);

// Started from Explorer with a console of its own, which closes when the program ends: with no
// arguments it tells how it is used (from a command prompt) and gives the usage; one argument
// that names a file (an image dropped on krvrand.exe) runs info on it; anything else runs as
// given. Each ends with the line that asks for Enter, which the caller then waits for.
int run_cli_in_own_console(const std::vector<std::string>& arguments, std::ostream& out,
                           std::ostream& err);
