#include "cli/arguments.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <set>

namespace {

template <class Choice>
struct Named {
    const char* text;
    Choice value;
};

// The words of every radio group, mapped onto the window's buttons ("no" for moves stands for
// no move button checked, which adds no move randomizer).
constexpr Named<Model_choice> model_choices[] = {{"no", Model_choice::no},
                                                 {"random", Model_choice::random},
                                                 {"type", Model_choice::maintain_type},
                                                 {"chaos", Model_choice::chaos}};
constexpr Named<Move_choice> move_choices[] = {
    {"no", Move_choice::none}, {"any", Move_choice::any}, {"rank", Move_choice::rank}};
constexpr Named<Creature_choice> creature_choices[] = {{"any", Creature_choice::any},
                                                       {"rank", Creature_choice::rank}};
constexpr Named<Innate_choice> innate_choices[] = {
    {"no", Innate_choice::no}, {"rank", Innate_choice::rank}, {"chaos", Innate_choice::chaos}};
constexpr Named<Evolution_choice> evolution_choices[] = {{"no", Evolution_choice::no},
                                                         {"rank", Evolution_choice::rank},
                                                         {"chaos", Evolution_choice::chaos}};
constexpr Named<Safety_choice> safety_choices[] = {{"vanilla", Safety_choice::vanilla},
                                                   {"alternative", Safety_choice::alternative},
                                                   {"off", Safety_choice::off}};

constexpr Named<Command> commands[] = {{"info", Command::info},
                                       {"export", Command::export_files},
                                       {"import", Command::import_files},
                                       {"randomize", Command::randomize},
                                       {"test", Command::test}};

template <class Choice, std::size_t N>
Choice parse_choice(const std::string& option, const std::string& text,
                    const Named<Choice> (&choices)[N]) {
    std::string words;
    for (const auto& choice : choices) {
        if (text == choice.text) {
            return choice.value;
        }
        if (!words.empty()) {
            words += '|';
        }
        words += choice.text;
    }
    throw Usage_error(option + " takes " + words + ", not \"" + text + "\"");
}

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

constexpr Option_rule option_rules[] = {
    {"--image", true, image_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.image = v; }},
    {"--data", true, data_commands,
     [](Cli_command& c, const std::string&, const std::string& v) { c.data = v; }},
    {"--models", true, job_commands,
     [](Cli_command& c, const std::string& o, const std::string& v) {
         c.options.models = parse_choice(o, v, model_choices);
     }},
    {"--moves", true, job_commands,
     [](Cli_command& c, const std::string& o, const std::string& v) {
         c.options.moves = parse_choice(o, v, move_choices);
     }},
    {"--creatures", true, job_commands,
     [](Cli_command& c, const std::string& o, const std::string& v) {
         c.options.creatures = parse_choice(o, v, creature_choices);
     }},
    {"--innate", true, job_commands,
     [](Cli_command& c, const std::string& o, const std::string& v) {
         c.options.innate = parse_choice(o, v, innate_choices);
     }},
    {"--evolutions", true, job_commands,
     [](Cli_command& c, const std::string& o, const std::string& v) {
         c.options.evolutions = parse_choice(o, v, evolution_choices);
     }},
    {"--uncatchable", false, job_commands,
     [](Cli_command& c, const std::string&, const std::string&) { c.options.uncatchable = true; }},
    {"--safety", true, job_commands,
     [](Cli_command& c, const std::string& o, const std::string& v) {
         c.options.safety = parse_choice(o, v, safety_choices);
     }},
    {"--multiplier", true, job_commands,
     [](Cli_command& c, const std::string&, const std::string& v) {
         c.options.multiplier_enabled = true;
         c.options.multiplier = parse_multiplier(v);
     }},
    {"--tech-effects", false, job_commands,
     [](Cli_command& c, const std::string&, const std::string&) { c.options.tech_effects = true; }},
    {"--domain-music", false, job_commands,
     [](Cli_command& c, const std::string&, const std::string&) { c.options.domain_music = true; }},
    {"--seed", true, job_commands,
     [](Cli_command& c, const std::string&, const std::string& v) {
         c.options.seed = parse_seed(v);
     }},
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

const Option_rule& find_option(const std::string& name, Command command,
                               const std::string& command_word) {
    for (const auto& rule : option_rules) {
        if (name == rule.name) {
            if ((rule.commands & bit(command)) == 0) {
                break;
            }
            return rule;
        }
    }
    throw Usage_error("unknown option \"" + name + "\" for " + command_word);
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
        const Option_rule& rule = find_option(name, result.command, first);
        if (!given.insert(name).second) {
            throw Usage_error("option " + name + " given twice");
        }
        std::string value;
        if (rule.takes_value) {
            // An empty value or the next option in its place counts as no value.
            if (i + 1 == arguments.size() || arguments[i + 1].empty() ||
                arguments[i + 1].starts_with("--")) {
                throw Usage_error("option " + name + " needs a value");
            }
            value = arguments[++i];
        }
        rule.apply(result, name, value);
    }

    if ((image_commands & bit(result.command)) && !given.contains("--image")) {
        throw Usage_error(first + " needs --image IMAGE");
    }
    if ((data_commands & bit(result.command)) && !given.contains("--data")) {
        throw Usage_error(first + " needs --data DIR");
    }
    return result;
}
