/*
 * Turns the words of a command line into one Cli_command, or throws Usage_error before a job
 * starts. parse_arguments settles the command first, then help, then `settings CODE`, and only
 * then walks the options. lookup_option matches each name to a Cli_option, whose apply writes into
 * the command, or to a row of the option table, whose set writes into the Option_set. Checks that
 * span several options wait until the walk is over and work on the set of names given.
 * describe_options goes the other way, from an Option_set back to words and arguments.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "files/escaped_text.h"
#include "image/paths.h"
#include "jobs/option_code.h"
#include "jobs/option_table.h"
#include "jobs/output_rows.h"
#include "jobs/seed.h"
#include "jobs/settings_code.h"

namespace {

// Ties a word to the value it selects. Only the pointer to the text is kept, so the text must
// outlive the entry, as a string literal does.
template <class Choice>
struct Named {
    const char* text;
    Choice value;
};

// Without help and version: parse_arguments handles their spellings before it calls parse_command,
// and parse_help has to catch `help help` itself.
constexpr Named<Command> commands[] = {
    {"info", Command::info},           {"export", Command::export_files},
    {"import", Command::import_files}, {"randomize", Command::randomize},
    {"test", Command::test},           {"settings", Command::settings}};

// Decimal digits only, at most highest; anything else is refused with the option's range.
uint64_t parse_whole(const std::string& option, const std::string& text, uint64_t highest) {
    // The condition asks whether there is a result, not what it is, so a parsed 0 is returned like
    // any other number.
    if (const auto value = whole_number(text, highest)) {
        return *value;
    }
    throw Usage_error(option + " takes a whole number from 0 to " + std::to_string(highest) +
                      ", not \"" + escaped_text(text) + "\"");
}

// The commands an option belongs to, as a bit set over Command.
constexpr unsigned bit(Command command) {
    // The bit's place is the enumerator's position: Command::info is the third, value 2, so its
    // bit is 1u << 2 = 4. The sets below follow when the enumerators are reordered.
    return 1u << static_cast<unsigned>(command);
}
// Serves twice: lookup_option accepts --image for these commands only, and parse_arguments demands
// it from the same ones.
constexpr unsigned image_commands = bit(Command::info) | bit(Command::export_files) |
                                    bit(Command::import_files) | bit(Command::randomize);
// The commands that accept --data. They also need it, except when randomize has an output that
// takes the data files from the image.
constexpr unsigned data_commands = bit(Command::export_files) | bit(Command::import_files) |
                                   bit(Command::randomize) | bit(Command::test);
// The commands that run with an Option_set and Job_settings, and so take the log, spoiler, config
// folder and settings code options.
constexpr unsigned job_commands = bit(Command::randomize) | bit(Command::test);
// The options a settings code holds: `krvrand settings [options] --seed S` takes them too.
constexpr unsigned coded_commands = job_commands | bit(Command::settings);

// "--output NEW or --ppf PATCH": the output options that fit, with their values.
std::string output_options(bool (*fits)(const Output_row&), bool with_values) {
    std::string text;
    for (const Output_row* row : output_rows()) {
        // A row without an option cannot be typed, so it is left out whatever fits says; this also
        // keeps the null pointer away from the string.
        if (row->option != nullptr && fits(*row)) {
            text += text.empty() ? "" : " or ";
            text += row->option;
            text += with_values ? std::string(" ") + row->value_name : "";
        }
    }
    return text;
}

// A filter for output_options, used where a text about --force has to name the outputs it may go
// with.
bool takes_force(const Output_row& row) {
    return row.takes_force;
}

// Lets every row through; output_options still drops those without an option.
bool any_output(const Output_row&) {
    return true;
}

// The options outside the option table: where the job reads and writes, and the outputs of the
// output rows. Paths are UTF-8 text (on Windows a std::string would go through the ANSI code
// page).
std::vector<Cli_option> make_cli_options() {
    // The lambdas capture nothing, which lets them convert to the plain function pointer apply.
    // The image and data stay text in the command, while the log, spoiler and config folder become
    // paths here.
    std::vector<Cli_option> options = {
        {"--image", "IMAGE", image_commands, "",
         [](Cli_command& c, const Cli_option&, const std::string& v) { c.image = v; }},
        {"--data", "DIR", data_commands, "",
         [](Cli_command& c, const Cli_option&, const std::string& v) { c.data = v; }},
        {"--log", "FILE", job_commands, "default krv_randomizer.log in the working directory",
         [](Cli_command& c, const Cli_option&, const std::string& v) {
             c.settings.log_file = path_from_utf8(v);
         }},
        {"--spoiler", "FILE", job_commands, "write every changed field, before and after",
         [](Cli_command& c, const Cli_option&, const std::string& v) {
             c.settings.spoiler_file = path_from_utf8(v);
         }},
        {"--config-dir", "DIR", job_commands,
         "where chaos_model.config and exception_skill.config are",
         [](Cli_command& c, const Cli_option&, const std::string& v) {
             c.settings.config_dir = path_from_utf8(v);
         }},
        {"--settings", "CODE", job_commands, "every option and the seed from a settings code",
         [](Cli_command& c, const Cli_option&, const std::string& v) { c.settings_code = v; }},
    };
    for (const Output_row* row : output_rows()) {
        if (row->option == nullptr) {
            continue;
        }
        // One function serves all output rows: without a capture it cannot remember its row, so it
        // takes the row from the option it is called with.
        Cli_option option{row->option, row->value_name, bit(Command::randomize), row->usage,
                          [](Cli_command& c, const Cli_option& o, const std::string& v) {
                              c.settings.output.row = o.output;
                              c.settings.output.path = path_from_utf8(v);
                          }};
        // Has to come before push_back, which stores a copy; apply reads the row from this field.
        option.output = row;
        options.push_back(option);
    }
    // The value names of the outputs that --force can overwrite, joined by " or " for the usage
    // line of --force.
    std::string replaced;
    for (const Output_row* row : output_rows()) {
        if (row->takes_force) {
            replaced += (replaced.empty() ? "" : " or ") + std::string(row->value_name);
        }
    }
    // The null value name makes this a flag: takes_value is false for it, and apply gets an empty
    // string.
    options.push_back(
        {"--force", nullptr, bit(Command::randomize),
         "with " + output_options(takes_force, false) + ": replace " + replaced + " when it exists",
         [](Cli_command& c, const Cli_option&, const std::string&) {
             c.settings.output.force = true;
         }});
    return options;
}

// Changes the exception type so that run_cli reports a bad code with the usage text and the usage
// status, not as a failed job.
Option_set read_settings_code(const std::string& text) {
    try {
        return options_from_code(text);
    } catch (const Settings_code_error& error) {
        throw Usage_error(error.what());
    }
}

// `krvrand settings CODE`: the code alone.
Cli_command parse_settings_code(const std::vector<std::string>& arguments) {
    // The caller has made sure that arguments[1] exists and does not begin with "--"; arguments[0]
    // is the word settings.
    if (arguments.size() > 2) {
        throw Usage_error("settings CODE takes nothing after the code");
    }
    Cli_command result;
    result.command = Command::settings;
    // The code's text is kept beside the decoded options because run_command tells `settings CODE`
    // from `settings --seed S` by whether it is empty.
    result.settings_code = arguments[1];
    result.options = read_settings_code(arguments[1]);
    return result;
}

// The word has to match exactly, case included: `Info` is unknown. Serves both the first word and
// the one after `help`.
Command parse_command(const std::string& word) {
    for (const auto& command : commands) {
        if (word == command.text) {
            return command.value;
        }
    }
    throw Usage_error("unknown command \"" + escaped_text(word) + "\"");
}

// One option of the command line: one of its own or a row of the option table.
struct Found_option {
    // lookup_option sets exactly one of the two pointers. takes_value reads row whenever own is
    // null, so it must not be called on an object with neither set.
    const Cli_option* own = nullptr;
    const Option_row* row = nullptr;
    bool takes_value() const {
        return own ? own->value_name != nullptr : row->kind != Option_kind::flag;
    }
};

// The command's own options come before the option table. An option that exists but belongs to
// another command gives the same empty result as an unknown one: `--log` with info finds nothing,
// since the bit of info is not in job_commands.
std::optional<Found_option> lookup_option(const std::string& name, Command command) {
    for (const Cli_option& own : cli_options()) {
        if (name == own.name && (own.commands & bit(command)) != 0) {
            return Found_option{&own, nullptr};
        }
    }
    if ((coded_commands & bit(command)) != 0) {
        for (const Option_row& row : option_table()) {
            // A row without a flag has no spelling of its own; it is switched on through the
            // enables of another row.
            if (row.flag != nullptr && name == row.flag) {
                return Found_option{nullptr, &row};
            }
        }
    }
    return std::nullopt;
}

// The throwing form of lookup_option, for the walk over the options. asks_for_help uses the quiet
// form, as a wrong option must not keep the usage from being shown.
Found_option find_option(const std::string& name, Command command,
                         const std::string& command_word) {
    if (const auto option = lookup_option(name, command)) {
        return *option;
    }
    throw Usage_error("unknown option \"" + escaped_text(name) + "\" for " + command_word);
}

bool is_help_option(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

// cmd.exe keeps a quote that a backslash stands before: --data "C:\Games\DATA FILE\" --seed 1
// hands over one value, C:\Games\DATA FILE" --seed 1, with the rest of the line in it.
void refuse_line_in_value(const std::string& option, const std::string& value) {
    const std::size_t quote = value.find('"');
    if (quote == std::string::npos) {
        return;
    }
    // In C:\Games\DATA FILE" --seed 1 the quote is at 18 and the next character that is no blank
    // at 20, where "--" begins, so the value is refused. In a"b the quote is at 1 and next is 2,
    // right behind it, so the value passes, as does one with nothing or no "--" after the blanks.
    const std::size_t next = value.find_first_not_of(" \t", quote + 1);
    if (next == std::string::npos || next == quote + 1 || value.compare(next, 2, "--") != 0) {
        return;
    }
    // What stood before the backslash and quote were run together. The message offers it in two
    // spellings that cmd passes on whole: with no backslash at the end, or with two.
    const std::string path = escaped_text(value.substr(0, quote));
    throw Usage_error("the value of " + option + " runs on into the rest of the line (" +
                      escaped_text(value) +
                      "): in cmd a backslash before the closing quote keeps the quote; write \"" +
                      path + "\" or \"" + path + "\\\\\"");
}

// An empty value or the next option in its place counts as no value.
bool is_value(const std::string& argument) {
    // One dash is not enough to make an option, so `-h` can be a value. A file whose name begins
    // with "--" has to be given with a folder before it, as ./--name.
    return !argument.empty() && !argument.starts_with("--");
}

// --help or -h where an option of command may stand, past the values of the options before
// it: a value such as `--log -h` stays a value.
bool asks_for_help(const std::vector<std::string>& arguments, Command command) {
    // Starts behind the command word. Unknown options are passed over without an error, so
    // `randomize --bogus --help` still gives the usage.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (is_help_option(argument)) {
            return true;
        }
        if (command == Command::settings && i == 1 && !argument.starts_with("--")) {
            continue;  // the code of `settings CODE`
        }
        // Skips a value by the same tests parse_arguments uses. If the two differed, a word could
        // count as a value in one and as a request for help in the other.
        const auto option = lookup_option(argument, command);
        if (option && option->takes_value() && i + 1 < arguments.size() &&
            is_value(arguments[i + 1])) {
            ++i;
        }
    }
    return false;
}

// `help [COMMAND]`: the whole usage, or that command's.
Cli_command parse_help(const std::vector<std::string>& arguments) {
    if (arguments.size() > 2) {
        throw Usage_error("help takes at most one command");
    }
    Cli_command result;
    // For `help help` the defaults of Cli_command stand, which ask for the whole usage;
    // parse_command would refuse the word.
    if (arguments.size() == 2 && arguments[1] != "help") {
        result.usage_of = parse_command(arguments[1]);
    }
    return result;
}

// Returns the position in choices, counting the entries without a word. With the words "no", null,
// "random", the text "random" gives 2, and the error for another text lists no|random.
uint64_t parse_choice(const Option_row& row, const std::string& text) {
    std::string words;
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        const char* word = row.choices[i].word;
        if (word == nullptr) {
            continue;
        }
        if (text == word) {
            return i;
        }
        if (!words.empty()) {
            words += '|';
        }
        words += word;
    }
    throw Usage_error(std::string(row.flag) + " takes " + words + ", not \"" + escaped_text(text) +
                      "\"");
}

void apply_row(Option_set& options, const Option_row& row, const std::string& value) {
    switch (row.kind) {
        case Option_kind::choice:
            row.set(options, parse_choice(row, value));
            break;
        case Option_kind::flag:
            row.set(options, 1);
            break;
        case Option_kind::whole:
            // The row has value_count values from 0 up: with 4 of them, 0 to 3 are accepted.
            row.set(options, parse_whole(row.flag, value, row.value_count - 1));
            break;
        case Option_kind::seed:
            // Value 0 is "no seed", which the command line gives by leaving --seed out.
            row.set(options, parse_whole(row.flag, value, row.value_count - 2) + 1);
            break;
    }
    // Giving a value also switches on the flag it depends on, so the command line needs no second
    // option for that. enables is an index into the option table.
    if (row.enables != no_row) {
        option_table()[row.enables].set(options, 1);
    }
}

// A radio group in words. A value the command line has no word for (no button checked) is
// given by the choice "no", which likewise adds no randomizer of the group; a group without
// such a choice cannot be given at all.
Option_description describe_choice(const Option_row& row, uint64_t value) {
    // value is an index into choices and has to be within it.
    Option_description description{row.title, "", {}, true};
    const char* word = row.choices[value].word;
    description.words = word != nullptr ? word : "unchecked";
    // Runs only when the value has no word, and stops once "no" is found. The words then still say
    // "unchecked", while the arguments give the flag with "no".
    for (std::size_t i = 0; word == nullptr && i < row.choices.size(); ++i) {
        if (row.choices[i].word != nullptr && std::string_view(row.choices[i].word) == "no") {
            word = row.choices[i].word;
        }
    }
    if (word != nullptr) {
        description.arguments = {row.flag, word};
    } else {
        description.reachable = false;
    }
    return description;
}

}  // namespace

// The arguments of all entries, joined in order, are what parse_arguments needs to build the same
// options, provided each entry is reachable.
std::vector<Option_description> describe_options(const Option_set& options) {
    std::vector<Option_description> result;
    for (const Option_row& row : option_table()) {
        const uint64_t value = row.get(options);
        switch (row.kind) {
            case Option_kind::choice:
                result.push_back(describe_choice(row, value));
                break;
            case Option_kind::flag:
                // A flag without its own option is given by the row it enables with.
                if (row.flag != nullptr) {
                    result.push_back({row.title, value != 0 ? "on" : "off", {}, true});
                    // A flag that is off gets no arguments, because leaving it out is the way to
                    // give it.
                    if (value != 0) {
                        result.back().arguments = {row.flag};
                    }
                }
                break;
            case Option_kind::whole: {
                Option_description description{row.title, "off", {}, true};
                // With its enabling flag off the number has no effect and is shown as "off". It
                // gets no arguments either: apply_row would switch the flag on when it read them
                // back.
                if (row.enables == no_row || option_table()[row.enables].get(options) != 0) {
                    description.words = std::to_string(value);
                    description.arguments = {row.flag, description.words};
                }
                result.push_back(description);
                break;
            }
            case Option_kind::seed:
                // 0 stands for no seed and gives no entry; a stored 1 is shown as seed 0.
                if (value != 0) {
                    const std::string seed = std::to_string(value - 1);
                    result.push_back({row.title, seed, {row.flag, seed}, true});
                }
                break;
        }
    }
    return result;
}

const std::vector<Cli_option>& cli_options() {
    // Built at the first call and kept until the program ends, so the pointers lookup_option hands
    // out stay valid.
    static const std::vector<Cli_option> options = make_cli_options();
    return options;
}

bool takes_option(Command command, const std::string& name) {
    return lookup_option(name, command).has_value();
}

uint32_t parse_seed(const std::string& text) {
    // The cast loses nothing: parse_whole has refused whatever is above 4294967295.
    return static_cast<uint32_t>(parse_whole("--seed", text, std::numeric_limits<uint32_t>::max()));
}

uint32_t parse_multiplier(const std::string& text) {
    // The limit is that of a signed 32-bit number, 2147483647, although the result is unsigned.
    return static_cast<uint32_t>(
        parse_whole("--multiplier", text, std::numeric_limits<int32_t>::max()));
}

Cli_command parse_arguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        throw Usage_error("no command given");
    }
    Cli_command result;
    const std::string& first = arguments.front();
    // These count only as the first word and alone. `randomize --help` gets past here and is found
    // by asks_for_help.
    if (is_help_option(first) || first == "--version") {
        if (arguments.size() > 1) {
            throw Usage_error(first + " takes no arguments");
        }
        result.command = first == "--version" ? Command::version : Command::help;
        return result;
    }
    if (first == "help") {
        return parse_help(arguments);
    }
    result.command = parse_command(first);
    // Comes before any check of the options, so a line that is incomplete or wrong can still ask
    // for the usage.
    if (asks_for_help(arguments, result.command)) {
        // usage_of has to take the command before the next line overwrites it.
        result.usage_of = result.command;
        result.command = Command::help;
        return result;
    }
    // `settings` alone goes on below, where it fails for want of --seed.
    if (result.command == Command::settings && arguments.size() > 1 &&
        !arguments[1].starts_with("--")) {
        return parse_settings_code(arguments);
    }

    // The names of the options, without their values, for finding repeats and for the checks after
    // the loop.
    std::set<std::string> given;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        const Found_option option = find_option(name, result.command, first);
        if (!given.insert(name).second) {
            throw Usage_error("option " + name + " given twice");
        }
        std::string value;
        if (option.takes_value()) {
            if (i + 1 == arguments.size() || !is_value(arguments[i + 1])) {
                throw Usage_error("option " + name + " needs a value");
            }
            // Moves i onto the value, so the loop goes on with the next option name.
            value = arguments[++i];
            refuse_line_in_value(name, value);
        }
        if (option.own != nullptr) {
            option.own->apply(result, *option.own, value);
        } else {
            apply_row(result.options, *option.row, value);
        }
    }

    // Only now is it known that an option is absent, since options may come in any order.
    if ((image_commands & bit(result.command)) && !given.contains("--image")) {
        throw Usage_error(first + " needs --image IMAGE");
    }
    // One output at most; --force only with one that takes it; the data files from a folder
    // unless the output reads them from the image.
    const Output_row* output = nullptr;
    // Because this goes through the rows, the error names two outputs in the order of the rows,
    // not in the order typed.
    for (const Output_row* row : output_rows()) {
        if (row->option != nullptr && given.contains(row->option)) {
            if (output != nullptr) {
                throw Usage_error(std::string(output->option) + " and " + row->option +
                                  " cannot go together; choose one");
            }
            output = row;
        }
    }
    if (given.contains("--force") && (output == nullptr || !output->takes_force)) {
        throw Usage_error("--force goes with " + output_options(takes_force, true));
    }
    const bool data_from_image = output != nullptr && !output->needs_data_folder;
    if ((data_commands & bit(result.command)) && !given.contains("--data") && !data_from_image) {
        // Only randomize has outputs, so only its message goes on to list them.
        throw Usage_error(
            first + " needs --data DIR" +
            (result.command == Command::randomize ? ", " + output_options(any_output, true) : ""));
    }
    // `settings CODE` has returned before this, so here the options were typed out. run_command
    // reads the seed without testing for it and relies on this check.
    if (result.command == Command::settings && !given.contains("--seed")) {
        throw Usage_error("settings needs CODE, or --seed S after the options");
    }
    // The code is decoded after the loop, so --settings may stand anywhere. Decoding replaces the
    // whole Option_set; an option of the table given beside it would be lost without a word, and
    // is refused instead.
    if (given.contains("--settings")) {
        for (const auto& name : given) {
            const auto option = lookup_option(name, result.command);
            // Where the job reads and writes may go with a code, never what it does.
            if (!option || option->own == nullptr) {
                throw Usage_error("--settings holds every option and the seed; " + name +
                                  " cannot go with it");
            }
        }
        result.options = read_settings_code(result.settings_code);
    }
    return result;
}
