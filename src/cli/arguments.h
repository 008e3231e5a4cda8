// The command line of krvrand, parsed into one command before anything is read or written.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/jobs.h"
#include "jobs/option_set.h"

enum class Command { help, version, info, export_files, import_files, randomize, test, settings };

struct Cli_command {
    Command command = Command::help;
    // --help, -h, `help [COMMAND]` and `COMMAND --help`: the command whose usage is asked for;
    // help for the whole usage.
    Command usage_of = Command::help;
    std::string image;   // --image, UTF-8 as given
    std::string data;    // --data, UTF-8 as given
    Option_set options;  // with --settings or `settings CODE`: what the code holds
    Job_settings settings;
    std::string settings_code;  // --settings or `settings CODE`, as given; empty for none
};

// A command line that names no valid command: the text says what is wrong.
class Usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One of the command line's own options, outside the option table: where a job reads and writes,
// and the outputs of the output rows. Every one goes with --settings.
struct Cli_option {
    std::string name;        // "--log"
    const char* value_name;  // "FILE"; null for a flag
    unsigned commands;       // the commands that take it, a bit per Command
    std::string usage;       // its usage line after the flag column; empty: in the synopsis only
    void (*apply)(Cli_command& command, const Cli_option& option, const std::string& value);
    const Output_row* output = nullptr;  // the output it chooses
};

// In the order of the usage's option lines.
const std::vector<Cli_option>& cli_options();

// Whether command takes the option name ("--log"); --image and --data count too.
bool takes_option(Command command, const std::string& name);

// arguments excludes the program name. `--help`, `-h` and `help` alone ask for the whole usage;
// `help COMMAND`, and `--help` or `-h` where an option of COMMAND may stand, ask for that
// command's usage, whatever else is given. Throws Usage_error for an unknown command or option, a
// missing --image or --data, an option given twice or without its value, a value outside
// its choices or range, --settings beside an option of the code, and a code that does not read
// back ("Not a valid settings code: CODE").
Cli_command parse_arguments(const std::vector<std::string>& arguments);

// Strict numbers: decimal digits only, no sign, no spaces, within range. Throw Usage_error.
uint32_t parse_seed(const std::string& text);
uint32_t parse_multiplier(const std::string& text);

// One option of a job in words, and the arguments that give the same game.
struct Option_description {
    std::string title;                   // "Models"
    std::string words;                   // "random", "unchecked", "on", "off", "3"
    std::vector<std::string> arguments;  // {"--models", "random"}; none for a check box off
    bool reachable = true;               // false: no argument gives this value (no creature option)
};

// Every option of options in the order of the usage text, then the seed when it is set.
std::vector<Option_description> describe_options(const Option_set& options);
