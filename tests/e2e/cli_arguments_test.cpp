// The command line parsed in-process: every word maps onto the window's choice it stands for.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cli/arguments.h"
#include "cli/cli.h"
#include "jobs/option_set.h"

namespace {

// Puts a valid in-place randomize call before the extra words, so that a test names only the
// options it checks. Since --data is given, the call needs neither --output nor --ppf; an empty
// list leaves every option at its default.
Cli_command parse(std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"randomize", "--image", "game.bin", "--data", "DATA"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return parse_arguments(arguments);
}

TEST(Cli_arguments, defaults_are_the_windows_initial_selection) {
    const Cli_command command = parse({});
    EXPECT_EQ(command.command, Command::randomize);
    EXPECT_EQ(command.image, "game.bin");
    EXPECT_EQ(command.data, "DATA");
    const Option_set& o = command.options;
    EXPECT_EQ(o.models, Model_choice::random);
    EXPECT_EQ(o.moves, Move_choice::any);
    EXPECT_EQ(o.creatures, Creature_choice::rank);
    EXPECT_EQ(o.innate, Innate_choice::no);
    EXPECT_EQ(o.evolutions, Evolution_choice::no);
    EXPECT_FALSE(o.uncatchable);
    EXPECT_EQ(o.safety, Safety_choice::vanilla);
    EXPECT_FALSE(o.multiplier_enabled);
    EXPECT_FALSE(o.tech_effects);
    EXPECT_FALSE(o.domain_music);
    // No seed is not the same as seed 0: the option stays unset here, while --seed 0 sets it to
    // zero.
    EXPECT_FALSE(o.seed.has_value());
    // The checks above pin the values themselves; this one ties the parser to a default-made
    // Option_set. If a default changed in only one of the two places, or a field not listed above
    // were touched, it would fail here.
    EXPECT_EQ(o, Option_set{});
    // The log has a name even when none is given, while an empty spoiler file or configuration
    // folder means that the option was not used.
    EXPECT_EQ(command.settings.log_file, "krv_randomizer.log");
    EXPECT_TRUE(command.settings.spoiler_file.empty());
    EXPECT_TRUE(command.settings.config_dir.empty());
}

// One row of the mapping table: the words added to the base call and a test of the parsed command.
// A function, not an expected value, lets rows look at fields of different types, in the options
// or in the settings.
struct Mapping {
    std::vector<std::string> arguments;
    std::function<bool(const Cli_command&)> holds;
};

TEST(Cli_arguments, every_choice_maps_onto_its_option) {
    // Each row is parsed on its own and its function looks just at the fields the option sets;
    // that nothing else moves is left to the next test. Zero counts as a given value: --multiplier
    // 0 must still switch the multiplier on, and --seed 0 must set the seed. Leading zeros do no
    // harm, so 007 is seed 7.
    const Mapping mappings[] = {
        {{"--models", "no"}, [](const auto& c) { return c.options.models == Model_choice::no; }},
        {{"--models", "type"},
         [](const auto& c) { return c.options.models == Model_choice::maintain_type; }},
        {{"--models", "chaos"},
         [](const auto& c) { return c.options.models == Model_choice::chaos; }},
        {{"--moves", "no"},
         [](const auto& c) { return c.options.moves == Move_choice::unchecked; }},
        {{"--moves", "rank"}, [](const auto& c) { return c.options.moves == Move_choice::rank; }},
        {{"--creatures", "any"},
         [](const auto& c) { return c.options.creatures == Creature_choice::any; }},
        {{"--innate", "rank"},
         [](const auto& c) { return c.options.innate == Innate_choice::rank; }},
        {{"--innate", "chaos"},
         [](const auto& c) { return c.options.innate == Innate_choice::chaos; }},
        {{"--evolutions", "rank"},
         [](const auto& c) { return c.options.evolutions == Evolution_choice::rank; }},
        {{"--evolutions", "chaos"},
         [](const auto& c) { return c.options.evolutions == Evolution_choice::chaos; }},
        {{"--uncatchable"}, [](const auto& c) { return c.options.uncatchable; }},
        {{"--safety", "alternative"},
         [](const auto& c) { return c.options.safety == Safety_choice::alternative; }},
        {{"--safety", "off"}, [](const auto& c) { return c.options.safety == Safety_choice::off; }},
        {{"--multiplier", "0"},
         [](const auto& c) { return c.options.multiplier_enabled && c.options.multiplier == 0; }},
        {{"--multiplier", "2147483647"},
         [](const auto& c) { return c.options.multiplier == 2147483647.0; }},
        {{"--tech-effects"}, [](const auto& c) { return c.options.tech_effects; }},
        {{"--domain-music"}, [](const auto& c) { return c.options.domain_music; }},
        {{"--seed", "0"}, [](const auto& c) { return c.options.seed == 0u; }},
        {{"--seed", "4294967295"}, [](const auto& c) { return c.options.seed == 4294967295u; }},
        {{"--seed", "007"}, [](const auto& c) { return c.options.seed == 7u; }},
        {{"--log", "x/y.log"}, [](const auto& c) { return c.settings.log_file == "x/y.log"; }},
        {{"--spoiler", "s.txt"}, [](const auto& c) { return c.settings.spoiler_file == "s.txt"; }},
        {{"--config-dir", "cfg"}, [](const auto& c) { return c.settings.config_dir == "cfg"; }},
    };
    for (const auto& mapping : mappings) {
        EXPECT_TRUE(mapping.holds(parse(mapping.arguments))) << mapping.arguments.front();
    }
}

// Every option at once, compared as a whole: no flag sets another field on the way.
TEST(Cli_arguments, all_options_together_give_the_whole_set) {
    // Every option is given a value other than its default, so one that is read but not stored
    // shows up as a difference.
    const Cli_command command =
        parse({"--models", "type", "--moves", "rank", "--creatures", "any", "--innate", "chaos",
               "--evolutions", "rank", "--uncatchable", "--safety", "off", "--multiplier", "12",
               "--tech-effects", "--domain-music", "--seed", "99"});
    Option_set expected;
    expected.models = Model_choice::maintain_type;
    expected.moves = Move_choice::rank;
    expected.creatures = Creature_choice::any;
    expected.innate = Innate_choice::chaos;
    expected.evolutions = Evolution_choice::rank;
    expected.uncatchable = true;
    expected.safety = Safety_choice::off;
    // --multiplier fills two fields, the switch and the number, and the comparison needs both.
    expected.multiplier_enabled = true;
    expected.multiplier = 12.0;
    expected.tech_effects = true;
    expected.domain_music = true;
    expected.seed = 99u;
    EXPECT_EQ(command.options, expected);
}

TEST(Cli_arguments, each_command_takes_only_its_options) {
    EXPECT_EQ(parse_arguments({"info", "--image", "a"}).command, Command::info);
    // --data comes before --image here, so the options need not follow one fixed order.
    EXPECT_EQ(parse_arguments({"export", "--data", "d", "--image", "a"}).command,
              Command::export_files);
    EXPECT_EQ(parse_arguments({"import", "--image", "a", "--data", "d"}).command,
              Command::import_files);
    // The test command works on the data folder alone and parses without --image.
    const Cli_command test = parse_arguments({"test", "--data", "d", "--seed", "3"});
    EXPECT_EQ(test.command, Command::test);
    EXPECT_EQ(test.options.seed, 3u);
    EXPECT_EQ(parse_arguments({"--help"}).command, Command::help);
    EXPECT_EQ(parse_arguments({"--version"}).command, Command::version);
    // An option that is right for one command is an error for another, not a word to skip: --data
    // is refused for info, and --spoiler for import.
    EXPECT_THROW(parse_arguments({"info", "--image", "a", "--data", "d"}), Usage_error);
    EXPECT_THROW(parse_arguments({"import", "--image", "a", "--data", "d", "--spoiler", "s"}),
                 Usage_error);
    // Also refused are a missing --image, a command written with a capital, and the --name=value
    // form: a value must be a word of its own.
    EXPECT_THROW(parse_arguments({"info"}), Usage_error);
    EXPECT_THROW(parse_arguments({"Info", "--image", "a"}), Usage_error);
    EXPECT_THROW(parse_arguments({"info", "--image=a"}), Usage_error);
}

TEST(Cli_arguments, output_and_ppf_choose_where_randomize_writes) {
    // One accepted call and what it must give. An empty path goes with in-place output, and empty
    // data with a new image or a patch made without a folder; the third row shows that a folder
    // may still be named with --output.
    const struct {
        std::vector<std::string> arguments;
        const Output_row* row;
        const char* path;
        bool force;
        const char* data;
    } accepted[] = {
        {{"randomize", "--image", "a.cue", "--data", "D"}, &in_place_output, "", false, "D"},
        {{"randomize", "--image", "a.cue", "--output", "b.cue"},
         &new_image_output,
         "b.cue",
         false,
         ""},
        {{"randomize", "--image", "a.cue", "--output", "b.cue", "--force", "--data", "D"},
         &new_image_output,
         "b.cue",
         true,
         "D"},
        {{"randomize", "--image", "a.chd", "--ppf", "a.ppf"}, &patch_output, "a.ppf", false, ""},
        {{"randomize", "--image", "a.chd", "--ppf", "a.ppf", "--force"},
         &patch_output,
         "a.ppf",
         true,
         ""},
        {{"randomize", "--image", "a.bin", "--ppf", "a.ppf", "--settings",
          "KRV1-9JG000-000000-001AGC"},
         &patch_output,
         "a.ppf",
         false,
         ""},
    };
    for (const auto& c : accepted) {
        const Cli_command command = parse_arguments(c.arguments);
        // The row is compared by address, so the parser must point at the shared output object
        // itself; an equal copy would fail. Word 4 exists in every row and is the value of the
        // first option after --image, for example b.cue.
        EXPECT_EQ(command.settings.output.row, c.row) << c.arguments[4];
        EXPECT_EQ(command.settings.output.path, c.path);
        EXPECT_EQ(command.settings.output.force, c.force);
        EXPECT_EQ(command.data, c.data);
    }
    // Refused calls with the full reason, so the wording is held as well as the refusal. The
    // --force row is otherwise complete: it fails just because in-place output takes no --force.
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } refused[] = {
        {{"randomize", "--image", "a", "--output", "b", "--ppf", "c"},
         "--output and --ppf cannot go together; choose one"},
        {{"randomize", "--image", "a", "--data", "D", "--force"},
         "--force goes with --output NEW or --ppf PATCH"},
        {{"randomize", "--image", "a"}, "randomize needs --data DIR, --output NEW or --ppf PATCH"},
        {{"randomize", "--image", "a", "--output"}, "option --output needs a value"},
        {{"test", "--data", "D", "--ppf", "c"}, "unknown option \"--ppf\" for test"},
        {{"import", "--image", "a", "--output", "b"}, "unknown option \"--output\" for import"},
    };
    for (const auto& c : refused) {
        // Caught by hand because the text matters as well as the type.
        try {
            parse_arguments(c.arguments);
            // Reached only if the call was accepted; without it such a row would pass unnoticed.
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const Usage_error& error) {
            EXPECT_STREQ(error.what(), c.reason);
        }
    }
}

TEST(Cli_arguments, numbers_are_strict) {
    // Seeds run from 0 to 4294967295, the largest unsigned 32-bit number. One more must be refused
    // and not wrap round to 0, and the twenty nines do not fit 64 bits either. The rest show that
    // the whole text must be decimal digits: no sign, space, hex prefix, exponent or trailing
    // letter.
    const std::pair<const char*, bool> seeds[] = {
        {"0", true},   {"4294967295", true}, {"4294967296", false}, {"99999999999999999999", false},
        {"", false},   {"-1", false},        {"+1", false},         {" 1", false},
        {"1 ", false}, {"0x10", false},      {"1e3", false},        {"12a", false}};
    for (const auto& [text, valid] : seeds) {
        if (valid) {
            EXPECT_NO_THROW(parse_seed(text)) << text;
        } else {
            EXPECT_THROW(parse_seed(text), Usage_error) << text;
        }
    }
    // The multiplier ends at 2147483647, the largest signed 32-bit number, well below the largest
    // seed.
    EXPECT_EQ(parse_multiplier("2147483647"), 2147483647u);
    // Whole numbers only: 1.0 is refused although its value is whole, and -0 for its sign although
    // its value is zero.
    for (const char* text : {"2147483648", "-0", "1.0", "2.5", "", "3x"}) {
        EXPECT_THROW(parse_multiplier(text), Usage_error) << text;
    }
}

TEST(Cli_arguments, usage_errors_exit_with_two_before_any_job) {
    std::ostringstream out;
    std::ostringstream err;
    // The image does not exist: a usage error must win before anything is opened.
    EXPECT_EQ(run_cli({"import", "--image", "/nonexistent/x.bin"}, out, err), exit_code::usage);
    EXPECT_EQ(out.str(), "");
    // The reason comes first, then the usage text. Only the start is compared, so the usage text
    // can grow without breaking this test.
    EXPECT_TRUE(err.str().starts_with("krvrand: import needs --data DIR\n\nusage:\n"));
}

TEST(Cli_arguments, job_failures_exit_with_one_and_the_message) {
    std::ostringstream out;
    std::ostringstream err;
    // The words are valid here, so the failure comes from the job itself, which gives the other
    // exit status.
    EXPECT_EQ(run_cli({"info", "--image", "/nonexistent/x.bin"}, out, err), exit_code::job_failed);
    EXPECT_EQ(out.str(), "");
    // The whole output is compared: a job's failure has neither the krvrand: prefix nor the usage
    // text that follows a usage error.
    EXPECT_EQ(err.str(), "Cannot open the file: /nonexistent/x.bin\n");
}

}  // namespace
