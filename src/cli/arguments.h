// The command line of krvrand, parsed into one command before anything is read or written.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/jobs.h"
#include "jobs/option_set.h"

enum class Command { help, version, info, export_files, import_files, randomize, test };

struct Cli_command {
    Command command = Command::help;
    std::string image;  // --image, UTF-8 as given
    std::string data;   // --data, UTF-8 as given
    Option_set options;
    Job_settings settings;
};

// A command line that names no valid command: the text says what is wrong.
class Usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// arguments excludes the program name. Throws Usage_error for an unknown command or option, a
// missing --image or --data, an option given twice or without its value, and a value outside
// its choices or range.
Cli_command parse_arguments(const std::vector<std::string>& arguments);

// Strict numbers: decimal digits only, no sign, no spaces, within range. Throw Usage_error.
uint32_t parse_seed(const std::string& text);
uint32_t parse_multiplier(const std::string& text);
