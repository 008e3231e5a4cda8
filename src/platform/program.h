// What a command-line program asks of the system at its start.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, as UTF-8 text (on Windows read from the wide command
// line, so that names outside the ANSI code page arrive whole).
std::vector<std::string> program_arguments(int argc, char** argv);

// Standard output and error as the core writes them: a pipe whose reader went away is a failed
// write, not the end of the process (SIGPIPE ignored); on Windows bytes pass unchanged (no CR
// before LF, the same bytes as elsewhere), and std::cout and std::cerr, where they are a
// console, write their UTF-8 text through WriteConsoleW, so that every name reads right there.
void prepare_standard_streams();

// True when the program has a console window of its own that closes when it ends: started from
// Explorer (a double-click, a file dropped on it), not from a command prompt. Never on POSIX
// systems.
bool console_closes_with_program();
// Waits until Enter is pressed in the program's console (returns at once without one).
void wait_for_enter();

// True when standard error is a terminal (a progress line may rewrite itself there).
bool standard_error_is_terminal();
