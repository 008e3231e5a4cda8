#include "cli/usage.h"

#include <algorithm>

#include "jobs/option_table.h"

namespace {

constexpr char commands_text[] = R"(usage:
  krvrand info      --image IMAGE
  krvrand export    --image IMAGE --data DIR
  krvrand import    --image IMAGE --data DIR
  krvrand randomize --image IMAGE --data DIR [options]
  krvrand randomize --image IMAGE [--data DIR] --output NEW [--force] [options]
  krvrand randomize --image IMAGE [--data DIR] --ppf PATCH [options]
  krvrand test      --data DIR [options]            # writes DIR_test, never the image
  krvrand settings CODE | [options] --seed S         # a code in words, or the code of options
  krvrand --help | --version
options:
)";

constexpr char job_settings_text[] =
    R"(  --log FILE                         default krv_randomizer.log in the working directory
  --spoiler FILE                     write every changed field, before and after
  --config-dir DIR                   where chaos_model.config and exception_skill.config are
  --settings CODE                    every option and the seed from a settings code
  --output NEW                       randomize into a new image NEW; the picked image stays clean
  --force                            with --output: replace NEW when it exists
  --ppf PATCH                        write a PPF patch for emulators; the picked image stays clean
)";

// Width of the column of flags and their values, the two leading spaces included.
constexpr std::size_t flag_column = 37;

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

std::string help_text(const Option_row& row) {
    if (row.help != nullptr) {
        return row.help;
    }
    return std::string("default ") + row.choices[default_value(row)].word;
}

}  // namespace

std::string usage_text() {
    std::string text = commands_text;
    for (const Option_row& row : option_table()) {
        if (row.flag == nullptr) {
            continue;
        }
        std::string line = "  " + flag_text(row);
        line.resize(std::max(flag_column, line.size() + 1), ' ');
        text += line + help_text(row) + '\n';
    }
    return text + job_settings_text;
}
