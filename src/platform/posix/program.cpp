/*
 * Answers program.h and local_time.h on POSIX systems, mostly with a single call or a fixed reply.
 */
#include <unistd.h>

#include <csignal>

#include "platform/local_time.h"
#include "platform/program.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
    // With an argc of 0 there is no program name to skip, and the range stays empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepare_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool console_closes_with_program() {
    return false;
}

void wait_for_enter() {}

bool standard_error_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}
