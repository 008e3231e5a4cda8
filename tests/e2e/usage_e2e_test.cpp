// Usage errors of the real krvrand: exit status 2, the reason and the usage on standard error,
// and nothing read or written.
#include <gtest/gtest.h>

#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

// Drives the krvrand program with tables of command lines and compares its exit status, standard
// output and standard error with what the rows expect. Rows of usage_cases feed the Usage suite,
// which puts the fixture's paths into the arguments and compares snapshots of its folder taken
// before and after the run. Rows of help_cases feed the Help suite, which runs in a temporary
// folder that must stay empty and parses the printed text into a list of options. The expected
// option lists are built from one another, so they have to be defined before the table that copies
// them. Plain tests at the end check what single tables cannot: help across the commands, and the
// version.
struct Usage_case {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // The program's own name is not listed; an empty list is a call without a command.
    std::vector<std::string> arguments;  // IMAGE and DIR stand for the fixture's paths
    // The whole first line of the error without its "krvrand: " prefix and newline, both of which
    // the test adds.
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Usage_case; without it a failure would show the row as raw bytes.
void PrintTo(const Usage_case& usage, std::ostream* out) {
    *out << usage.name;
}

// Escapes differ between the columns: "\n" in an argument is a real newline, while "\\n" in a
// reason is the backslash and letter that the program prints for it. The number rows sit just
// outside the limits: 4294967296 is one more than the largest seed, 2147483648 one more than the
// largest multiplier.
const Usage_case usage_cases[] = {
    {"no_command", {}, "no command given"},
    {"unknown_command", {"shuffle", "--image", "IMAGE"}, "unknown command \"shuffle\""},
    {"unknown_option",
     {"info", "--image", "IMAGE", "--fast"},
     "unknown option \"--fast\" for info"},
    {"option_of_another_command",
     {"export", "--image", "IMAGE", "--data", "DIR", "--seed", "1"},
     "unknown option \"--seed\" for export"},
    {"test_takes_no_image",
     {"test", "--data", "DIR", "--image", "IMAGE"},
     "unknown option \"--image\" for test"},
    {"missing_image", {"randomize", "--data", "DIR"}, "randomize needs --image IMAGE"},
    {"missing_data", {"import", "--image", "IMAGE"}, "import needs --data DIR"},
    {"missing_value",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--seed"},
     "option --seed needs a value"},
    {"empty_data", {"export", "--image", "IMAGE", "--data", ""}, "option --data needs a value"},
    {"option_twice",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--uncatchable", "--uncatchable"},
     "option --uncatchable given twice"},
    {"seed_too_big",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--seed", "4294967296"},
     "--seed takes a whole number from 0 to 4294967295, not \"4294967296\""},
    {"seed_negative",
     {"test", "--data", "DIR", "--seed", "-1"},
     "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
    {"multiplier_negative",
     {"test", "--data", "DIR", "--multiplier", "-3"},
     "--multiplier takes a whole number from 0 to 2147483647, not \"-3\""},
    {"multiplier_not_whole",
     {"test", "--data", "DIR", "--multiplier", "2.5"},
     "--multiplier takes a whole number from 0 to 2147483647, not \"2.5\""},
    {"multiplier_too_big",
     {"test", "--data", "DIR", "--multiplier", "2147483648"},
     "--multiplier takes a whole number from 0 to 2147483647, not \"2147483648\""},
    {"bad_choice",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--models", "wild"},
     "--models takes no|random|type|chaos, not \"wild\""},
    {"help_with_more", {"--help", "info"}, "--help takes no arguments"},
    {"help_of_unknown_command", {"help", "shuffle"}, "unknown command \"shuffle\""},
    {"help_of_two_commands", {"help", "info", "export"}, "help takes at most one command"},
    // -h as the value of an option is that value, not a request for help.
    {"short_help_as_a_value",
     {"test", "--data", "DIR", "--seed", "-h"},
     "--seed takes a whole number from 0 to 4294967295, not \"-h\""},
    {"output_with_ppf",
     {"randomize", "--image", "IMAGE", "--output", "new.bin", "--ppf", "new.ppf"},
     "--output and --ppf cannot go together; choose one"},
    // What the user typed is repeated escaped: it can neither forge a line nor reach the
    // terminal as a control sequence (a title change here), nor as bytes that are no UTF-8.
    {"code_forging_a_line",
     {"settings", "KRV1-9JG000\nSeed: 1"},
     "Not a valid settings code: KRV1-9JG000\\nSeed: 1"},
    {"code_setting_the_terminal_title",
     {"test", "--data", "DIR", "--settings", "KRV1\x1b]0;owned\x07"},
     "Not a valid settings code: KRV1\\x1B]0;owned\\x07"},
    {"seed_forging_a_line",
     {"test", "--data", "DIR", "--seed", "1\nSeed: 2"},
     "--seed takes a whole number from 0 to 4294967295, not \"1\\nSeed: 2\""},
    {"choice_forging_a_line",
     {"test", "--data", "DIR", "--models", "no\r\nModels: chaos"},
     "--models takes no|random|type|chaos, not \"no\\x0D\\nModels: chaos\""},
    {"command_of_other_bytes", {"inf\xff\xfe"}, "unknown command \"inf\\xFF\\xFE\""},
    {"option_forging_a_line",
     {"info", "--image", "IMAGE", "--a\nb"},
     "unknown option \"--a\\nb\" for info"},
    // cmd keeps the quote after a folder's last backslash, and the rest of the line with it.
    {"value_holding_the_rest_of_a_cmd_line",
     {"test", "--data", "C:\\Games\\DATA FILE\" --seed 1"},
     "the value of --data runs on into the rest of the line (C:\\Games\\DATA FILE\" --seed 1): "
     "in cmd a backslash before the closing quote keeps the quote; write \"C:\\Games\\DATA "
     "FILE\" or \"C:\\Games\\DATA FILE\\\\\""},
    {"force_without_output",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--force"},
     "--force goes with --output NEW or --ppf PATCH"},
};

// Sample_fixture already brings the testing::Test base that TEST_P needs, so just the parameter
// interface is added; TestWithParam would bring that base a second time.
class Usage : public Sample_fixture, public ::testing::WithParamInterface<Usage_case> {};

TEST_P(Usage, exits_with_two_and_touches_nothing) {
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments) {
        // Compares the whole argument, so a word that merely contains IMAGE or DIR reaches the
        // program unchanged.
        arguments.push_back(argument == "IMAGE" ? image() : argument == "DIR" ? data() : argument);
    }
    // Has to come before the run, or a file the program wrote would be in both trees and go
    // unnoticed.
    const Tree before = snapshot(root_.path());
    const Cli_run result = run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The newline in the expected prefix pins the end of the reason: a message that runs on after
    // it fails too.
    EXPECT_TRUE(result.err.starts_with("krvrand: " + std::string(GetParam().reason) + "\n"))
        << result.err;
    // The info line is expected directly after "usage:" whichever command failed, so an error in
    // import, for example, must still print the usage that begins with info.
    EXPECT_NE(result.err.find("usage:\n  krvrand info      --image IMAGE\n"), std::string::npos);
    EXPECT_EQ(snapshot(root_.path()), before);
}

// The lambda names tests by row, as in Cli/Usage.exits_with_two_and_touches_nothing/no_command,
// where the default would be a bare index.
INSTANTIATE_TEST_SUITE_P(Cli, Usage, ::testing::ValuesIn(usage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The order counts, because the Help test compares whole vectors with the options as printed.
const std::vector<std::string> table_options = {
    "--models", "--moves",      "--creatures",    "--innate",       "--evolutions", "--uncatchable",
    "--safety", "--multiplier", "--tech-effects", "--domain-music", "--seed"};
const std::vector<std::string> job_settings = {"--log", "--spoiler", "--config-dir", "--settings"};

// Unlike in Usage_case, the arguments are passed on as they stand, so IMAGE here is the literal
// word.
struct Help_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* usage_line;            // the first line after "usage:"
    std::vector<std::string> options;  // the options listed, in order
};

void PrintTo(const Help_case& help, std::ostream* out) {
    *out << help.name;
}

// Only randomize writes a new image or a patch.
const std::vector<std::string> output_options = {"--output", "--ppf", "--force"};
// Initialization runs in order of definition within a source file, so moving this above either
// operand would join vectors that are not yet constructed.
const std::vector<std::string> test_options = joined(table_options, job_settings);
// 11 table options, 4 job settings and 3 output options give 18, in that order.
const std::vector<std::string> all_options = joined(test_options, output_options);

// The general help and the help of randomize expect the same list, as randomize takes all the
// options. An empty list means that no option may be listed.
const Help_case help_cases[] = {
    {"long", {"--help"}, "  krvrand info      --image IMAGE", all_options},
    {"short", {"-h"}, "  krvrand info      --image IMAGE", all_options},
    {"help_alone", {"help"}, "  krvrand info      --image IMAGE", all_options},
    {"help_help", {"help", "help"}, "  krvrand info      --image IMAGE", all_options},
    {"info", {"info", "--help"}, "  krvrand info      --image IMAGE", {}},
    // Where a value should stand, --help is no value (as any option there), so it is asked for.
    {"info_in_place_of_a_value",
     {"info", "--image", "--help"},
     "  krvrand info      --image IMAGE",
     {}},
    {"export_short", {"export", "-h"}, "  krvrand export    --image IMAGE --data DIR", {}},
    {"help_import", {"help", "import"}, "  krvrand import    --image IMAGE --data DIR", {}},
    {"randomize",
     {"randomize", "--help"},
     "  krvrand randomize --image IMAGE --data DIR [options]",
     all_options},
    // Help comes first, whatever else is wrong or given.
    {"randomize_after_others",
     {"randomize", "--image", "IMAGE", "--fast", "--help"},
     "  krvrand randomize --image IMAGE --data DIR [options]",
     all_options},
    {"help_test", {"help", "test"}, "  krvrand test      --data DIR [options]", test_options},
    {"settings",
     {"settings", "--help"},
     "  krvrand settings CODE | [options] --seed S",
     table_options},
    {"settings_short",
     {"settings", "-h"},
     "  krvrand settings CODE | [options] --seed S",
     table_options},
    {"settings_after_a_code",
     {"settings", "KRV1-9JG000-000000-001AGC", "--help"},
     "  krvrand settings CODE | [options] --seed S",
     table_options},
};

// The usage of one command or of all on standard output, exit 0, nothing else: its line, and
// exactly the options that command takes.
class Help : public ::testing::TestWithParam<Help_case> {};

TEST_P(Help, prints_the_usage_on_standard_output) {
    const krv_test::Temp_folder work("krv-e2e-help");
    const Cli_run help = run_krvrand(GetParam().arguments, work.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    const auto lines = lines_of(help.out);
    ASSERT_GE(lines.size(), 2u) << help.out;
    EXPECT_EQ(lines[0], "usage:");
    EXPECT_TRUE(lines[1].starts_with(GetParam().usage_line)) << lines[1];
    std::vector<std::string> listed;
    bool in_options = false;
    for (const auto& line : lines) {
        // Stays true once the heading has been seen, so a line starting with dashes above it is
        // not taken for an option.
        in_options = in_options || line == "options:";
        if (in_options && line.starts_with("  --")) {
            // Cuts the name out between the indent and the next space: in "  --seed S" that space
            // is at 8, so 6 characters from position 2 give "--seed". With no space after the name
            // the length is huge and substr stops at the end of the line.
            listed.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    // A missing, extra, repeated or misplaced option fails.
    EXPECT_EQ(listed, GetParam().options) << help.out;
    EXPECT_TRUE(fs::is_empty(work.path()));
}

INSTANTIATE_TEST_SUITE_P(Cli, Help, ::testing::ValuesIn(help_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One command's usage is that command's line and what it does, never another command's line.
TEST(Cli, help_of_a_command_names_only_that_command) {
    const krv_test::Temp_folder work("krv-e2e-help");
    // The std::string type turns the literals into strings, which the concatenation with "
    // krvrand " below needs.
    for (const std::string command :
         {"info", "export", "import", "randomize", "test", "settings"}) {
        const Cli_run help = run_krvrand({command, "--help"}, work.path());
        ASSERT_EQ(help.status, 0) << command;
        std::size_t command_lines = 0;
        for (const auto& line : lines_of(help.out)) {
            if (line.starts_with("  krvrand ")) {
                ++command_lines;
                // The space after the command keeps a longer name with the same beginning from
                // matching; columns padded with more spaces still pass.
                EXPECT_TRUE(line.starts_with("  krvrand " + command + " ")) << line;
            }
        }
        // randomize has a line for each output: in place, a new image, a patch.
        EXPECT_EQ(command_lines, command == "randomize" ? 3u : 1u) << help.out;
        // The size is tested first, so output of fewer than three lines fails here instead of
        // being read past its end.
        EXPECT_TRUE(lines_of(help.out).size() >= 3 && !lines_of(help.out)[2].empty()) << help.out;
    }
    const Cli_run all = run_krvrand({"--help"}, work.path());
    EXPECT_NE(all.out.find("  krvrand help [COMMAND] | COMMAND --help"), std::string::npos);
}

TEST(Cli, help_and_version_go_to_standard_output) {
    const krv_test::Temp_folder work("krv-e2e-help");
    const Cli_run help = run_krvrand({"--help"}, work.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage:\n")) << help.out;
    EXPECT_NE(help.out.find("--config-dir DIR"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Cli_run version = run_krvrand({"--version"}, work.path());
    EXPECT_EQ(version.status, 0);
    // Compares the whole output, so a new program version needs this literal changed with it.
    EXPECT_EQ(version.out, "0.8.4\n");
    // Covers both runs, since they share the folder.
    EXPECT_TRUE(fs::is_empty(work.path()));
}

}  // namespace
}  // namespace e2e
