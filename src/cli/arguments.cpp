#include "cli/arguments.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <set>

#include "jobs/option_table.h"

namespace {

template <class Choice>
struct Named {
    const char* text;
    Choice value;
};

constexpr Named<Command> commands[] = {{"info", Command::info},
                                       {"export", Command::export_files},
                                       {"import", Command::import_files},
                                       {"randomize", Command::randomize},
                                       {"test", Command::test}};

// Decimal digits only, at most highest; anything else is refused with the option's range.
uint64_t parse_whole(const std::string& option, const std::string& text, uint64_t highest) {
    const auto refuse = [&] {
        return Usage_error(option + " takes a whole number from 0 to " + std::to_string(highest) +
                           ", not \"" + text + "\"");
    };
    if (text.empty()) {
        throw refuse();
    }
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            throw refuse();
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > highest) {
            throw refuse();
        }
    }
    return value;
}

// The commands an option belongs to, as a bit set over Command.
constexpr unsigned bit(Command command) {
    return 1u << static_cast<unsigned>(command);
}
constexpr unsigned image_commands = bit(Command::info) | bit(Command::export_files) |
                                    bit(Command::import_files) | bit(Command::randomize);
constexpr unsigned data_commands = bit(Command::export_files) | bit(Command::import_files) |
                                   bit(Command::randomize) | bit(Command::test);
constexpr unsigned job_commands = bit(Command::randomize) | bit(Command::test);

struct Option_rule {
    const char* name;
    bool takes_value;
    unsigned commands;
    void (*apply)(Cli_command&, const std::string& option, const std::string& value);
};

// The options outside the option table: where the job reads and writes.
constexpr Option_rule option_rules[] = {
    {"--image", true, image_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.image = v; }},
    {"--data", true, data_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.data = v; }},
    {"--log", true, job_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.settings.log_file = v; }},
    {"--spoiler", true, job_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.settings.spoiler_file = v; }},
    {"--config-dir", true, job_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.settings.config_dir = v; }},
};

Command parse_command(const std::string& word) {
    for (const auto& command : commands) {
        if (word == command.text) {
            return command.value;
        }
    }
    throw Usage_error("unknown command \"" + word + "\"");
}

// One option of the command line: a rule above or a row of the option table.
struct Found_option {
    const Option_rule* rule = nullptr;
    const Option_row* row = nullptr;
    bool takes_value() const { return rule ? rule->takes_value : row->kind != Option_kind::flag; }
};

Found_option find_option(const std::string& name, Command command,
                         const std::string& command_word) {
    for (const auto& rule : option_rules) {
        if (name == rule.name && (rule.commands & bit(command)) != 0) {
            return {&rule, nullptr};
        }
    }
    if ((job_commands & bit(command)) != 0) {
        for (const Option_row& row : option_table()) {
            if (row.flag != nullptr && name == row.flag) {
                return {nullptr, &row};
            }
        }
    }
    throw Usage_error("unknown option \"" + name + "\" for " + command_word);
}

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
    throw Usage_error(std::string(row.flag) + " takes " + words + ", not \"" + text + "\"");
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
            row.set(options, parse_whole(row.flag, value, row.value_count - 1));
            break;
        case Option_kind::seed:
            // Value 0 is "no seed", which the command line gives by leaving --seed out.
            row.set(options, parse_whole(row.flag, value, row.value_count - 2) + 1);
            break;
    }
    if (row.enables != no_row) {
        option_table()[row.enables].set(options, 1);
    }
}

}  // namespace

uint32_t parse_seed(const std::string& text) {
    return static_cast<uint32_t>(parse_whole("--seed", text, std::numeric_limits<uint32_t>::max()));
}

uint32_t parse_multiplier(const std::string& text) {
    return static_cast<uint32_t>(
        parse_whole("--multiplier", text, std::numeric_limits<int32_t>::max()));
}

Cli_command parse_arguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        throw Usage_error("no command given");
    }
    Cli_command result;
    const std::string& first = arguments.front();
    if (first == "--help" || first == "--version") {
        if (arguments.size() > 1) {
            throw Usage_error(first + " takes no arguments");
        }
        result.command = first == "--help" ? Command::help : Command::version;
        return result;
    }
    result.command = parse_command(first);

    std::set<std::string> given;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        const Found_option option = find_option(name, result.command, first);
        if (!given.insert(name).second) {
            throw Usage_error("option " + name + " given twice");
        }
        std::string value;
        if (option.takes_value()) {
            // An empty value or the next option in its place counts as no value.
            if (i + 1 == arguments.size() || arguments[i + 1].empty() ||
                arguments[i + 1].starts_with("--")) {
                throw Usage_error("option " + name + " needs a value");
            }
            value = arguments[++i];
        }
        if (option.rule != nullptr) {
            option.rule->apply(result, name, value);
        } else {
            apply_row(result.options, *option.row, value);
        }
    }

    if ((image_commands & bit(result.command)) && !given.contains("--image")) {
        throw Usage_error(first + " needs --image IMAGE");
    }
    if ((data_commands & bit(result.command)) && !given.contains("--data")) {
        throw Usage_error(first + " needs --data DIR");
    }
    return result;
}
