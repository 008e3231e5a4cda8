/*
 * Builds the usage text from three sources: a table of commands, a table of job settings and the
 * shared option table. One Command value steers it all: help selects every entry, while another
 * command selects its own synopsis and description and the options that takes_option accepts for
 * it. Flags from the shared table are laid out in a column here, while the job settings are stored
 * as finished lines.
 */
#include "cli/usage.h"

#include <algorithm>

#include "jobs/option_table.h"

namespace {

struct Command_usage {
    Command command;
    // A synopsis of several lines carries the "  krvrand " prefix itself from its second line on,
    // because usage_text adds it only once per entry.
    const char* synopsis;  // its line of the usage, after "  krvrand "
    const char* about;     // what it does, under the line in its own usage; lines of 80 or less
};

// The order here is the order in the full usage. Command::help has no entry of its own, since it
// stands for all of them.
constexpr Command_usage command_usages[] = {
    {Command::info, "info      --image IMAGE",
     "Checks that IMAGE is the game's disc and tells where each data file lies in it.\n"
     "Only reads the image."},
    {Command::export_files, "export    --image IMAGE --data DIR",
     "Copies the five data files out of the image into DIR, made when missing.\n"
     "Only reads the image. Do this once, on the clean image."},
    {Command::import_files, "import    --image IMAGE --data DIR",
     "Writes the data files of DIR back into the image; the clean files undo a\n"
     "randomization."},
    {Command::randomize,
     "randomize --image IMAGE --data DIR [options]\n"
     "  krvrand randomize --image IMAGE [--data DIR] --output NEW [--force] [options]\n"
     "  krvrand randomize --image IMAGE [--data DIR] --ppf PATCH [--force] [options]",
     "Randomizes the data files of DIR and writes them into the image. DIR stays as it\n"
     "is, so every run starts again from the clean files. With --output or --ppf the\n"
     "image stays clean: the game goes into a new image or a PPF patch, and the data\n"
     "files come from the image when no DIR is given."},
    {Command::test, "test      --data DIR [options]            # writes DIR_test, never the image",
     "Randomizes the data files of DIR into the folder DIR_test; the image is not used."},
    {Command::settings,
     "settings CODE | [options] --seed S         # a code in words, or the code of options",
     "Tells what a settings code holds and the options that give the same game, or\n"
     "prints the code of options and a seed. Reads and writes nothing else."},
};

constexpr char other_lines[] =
    R"(  krvrand help [COMMAND] | COMMAND --help           # the usage, of one command when given
  krvrand --help | --version
)";

struct Job_setting_usage {
    const char* name;
    const char* line;
};

// These lines are padded by hand to match flag_column and end in their own newline, as
// option_lines appends them unchanged. A change of the column width has to be repeated here.
constexpr Job_setting_usage job_setting_usages[] = {
    {"--log",
     "  --log FILE                         default krv_randomizer.log in the working "
     "directory\n"},
    {"--spoiler",
     "  --spoiler FILE                     write every changed field, before and "
     "after\n"},
    {"--config-dir",
     "  --config-dir DIR                   where chaos_model.config and "
     "exception_skill.config are\n"},
    {"--settings",
     "  --settings CODE                    every option and the seed from a "
     "settings code\n"},
    {"--output",
     "  --output NEW                       randomize into a new image NEW; the picked image "
     "stays clean\n"},
    {"--force",
     "  --force                            replace NEW, or a PATCH of another program, when "
     "there\n"},
    {"--ppf",
     "  --ppf PATCH                        write a PPF patch for emulators; the picked image "
     "stays clean\n"},
};

// Width of the column of flags and their values, the two leading spaces included.
constexpr std::size_t flag_column = 37;

// A choice row lists its words after the flag: words "on" and "off" give " on|off". Choices with a
// null word are left out, and the separator turns into a bar only after a word has been added, so
// a skipped first choice leaves no stray bar.
std::string flag_text(const Option_row& row) {
    std::string text = row.flag;
    if (row.kind == Option_kind::choice) {
        char separator = ' ';
        for (const Option_choice& choice : row.choices) {
            if (choice.word != nullptr) {
                text += separator;
                text += choice.word;
                separator = '|';
            }
        }
    } else if (row.value_name != nullptr) {
        text += ' ';
        text += row.value_name;
    }
    return text;
}

// A row without help text falls back to the word of its default choice, so such a row needs
// choices and a default whose word is not null.
std::string help_text(const Option_row& row) {
    if (row.help != nullptr) {
        return row.help;
    }
    return std::string("default ") + row.choices[default_value(row)].word;
}

// The option lines of command, or of every command for help.
std::string option_lines(Command command) {
    const auto listed = [command](const char* name) {
        return command == Command::help || takes_option(command, name);
    };
    std::string text;
    for (const Option_row& row : option_table()) {
        // The null test comes first because listed needs a real name to look up.
        if (row.flag == nullptr || !listed(row.flag)) {
            continue;
        }
        std::string line = "  " + flag_text(row);
        // Pads to the column but keeps at least one space before the help: a 12-character line
        // grows to 37, a 40-character one to 41.
        line.resize(std::max(flag_column, line.size() + 1), ' ');
        text += line + help_text(row) + '\n';
    }
    for (const auto& setting : job_setting_usages) {
        if (listed(setting.name)) {
            text += setting.line;
        }
    }
    return text;
}

}  // namespace

std::string usage_text(Command command) {
    std::string text = "usage:\n";
    for (const auto& usage : command_usages) {
        if (command == Command::help || command == usage.command) {
            text += std::string("  krvrand ") + usage.synopsis + '\n';
        }
    }
    if (command == Command::help) {
        text += other_lines;
    } else {
        // A second pass puts the description below the synopsis, before the options.
        for (const auto& usage : command_usages) {
            if (usage.command == command) {
                text += std::string(usage.about) + '\n';
            }
        }
    }
    const std::string options = option_lines(command);
    // A command that takes no options gets no "options:" heading.
    return options.empty() ? text : text + "options:\n" + options;
}
