// krvrand: the jobs of the window on the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return run_cli(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
