// The usage text of krvrand, shown by --help and after every usage error.
#pragma once

#include <string>

#include "cli/arguments.h"

// The whole usage for Command::help; else that command's line, what it does and its options.
std::string usage_text(Command command = Command::help);
