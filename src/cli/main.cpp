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
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    if (console_closes_with_program()) {
        // Started from Explorer: the window would close before anyone could read it.
        const int status = run_cli_in_own_console(arguments, std::cout, std::cerr);
        wait_for_enter();
        return status;
    }
    return run_cli(arguments, std::cout, std::cerr, standard_error_is_terminal());
}
