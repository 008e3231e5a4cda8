// krvrand: the jobs of the window on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/program.h"

int main(int argc, char** argv) {
    // A log or spoiler pipe whose reader went away is a failed write, told as such, not the end
    // of the process half-way through a job.
    prepare_standard_streams();
    return run_cli(program_arguments(argc, argv), std::cout, std::cerr,
                   standard_error_is_terminal());
}
