// What a command-line program asks of the system at its start.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, as UTF-8 text (on Windows read from the wide command
// line, so that names outside the ANSI code page arrive whole).
std::vector<std::string> program_arguments(int argc, char** argv);

// Standard output and error as the core writes them: a pipe whose reader went away is a failed
// write, not the end of the process (SIGPIPE ignored); on Windows bytes pass unchanged (no CR
// before LF, the same bytes as elsewhere) and a console shows UTF-8.
void prepare_standard_streams();

// True when standard error is a terminal (a progress line may rewrite itself there).
bool standard_error_is_terminal();
