// A configuration file that a job's randomizers read but cannot find: the job goes on as the
// randomizers do without it, and says so on standard error and in the option log, so that a
// settings code never gives another game without a word. A file the options do not read, or one
// that is there, gives no note.
#include <gtest/gtest.h>

#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

std::string chaos_note(const std::string& places) {
    return "Note: chaos_model.config was not found (looked in: " + places +
           "); chaos models leave every model as it is.";
}

std::string exception_note(const std::string& places) {
    return "Note: exception_skill.config was not found (looked in: " + places +
           "); techniques and technique effects are then drawn from every technique, the "
           "story's own included.";
}

class Config_notes : public Sample_fixture {
  protected:
    // krvrand JOB with the data folder, seed 3 and the configuration files in config/.
    Cli_run job(const std::string& command, const std::vector<std::string>& options) {
        std::vector<std::string> arguments{command};
        if (command == "randomize") {
            arguments.insert(arguments.end(), {"--image", image()});
        }
        arguments.insert(arguments.end(), {"--data", data(), "--seed", "3", "--config-dir",
                                           config().string(), "--log", log().string()});
        return run(joined(arguments, options));
    }
    fs::path config() const { return root_ / "config"; }
    fs::path log() const { return root_ / "job.log"; }
    std::string place(const char* name) const { return (config() / name).string(); }
};

TEST_F(Config_notes, a_missing_file_the_options_read_is_told_on_standard_error_and_in_the_log) {
    const struct {
        const char* command;
        std::vector<std::string> options;
        bool chaos, exceptions;  // the notes expected
    } cases[] = {
        {"randomize", {"--models", "chaos", "--moves", "rank"}, true, true},
        {"test", {"--models", "chaos", "--moves", "no"}, true, false},
        {"test", {"--moves", "no", "--tech-effects"}, false, true},
        {"randomize", {"--models", "random", "--moves", "no"}, false, false},
    };
    fs::create_directory(config());
    for (const auto& c : cases) {
        const Cli_run run = job(c.command, c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string notes;
        if (c.chaos) {
            notes += chaos_note(place("chaos_model.config")) + "\n";
        }
        if (c.exceptions) {
            notes += exception_note(place("exception_skill.config")) + "\n";
        }
        EXPECT_EQ(run.err, notes) << c.command << " " << c.options[1];
        const std::string written = krv_test::read_file_text(log());
        // After the option lines, before the settings code.
        EXPECT_NE(written.find(notes + "Settings: KRV1-"), std::string::npos) << written;
    }
}

// Without the files the randomizers do as with empty ones, which is the same game; only the
// note tells the two apart.
TEST_F(Config_notes, the_game_is_that_of_empty_files_with_the_note_added) {
    const std::vector<std::string> options{"--models", "chaos", "--moves", "any", "--tech-effects"};
    fs::create_directory(config());
    const Cli_run missing = job("test", options);
    const std::string missing_log = krv_test::read_file_text(log());
    krv_test::write_file_text(config() / "chaos_model.config", "");
    krv_test::write_file_text(config() / "exception_skill.config", "");
    const Cli_run empty = job("test", options);
    ASSERT_EQ(missing.status, 0);
    ASSERT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
    EXPECT_EQ(missing.out, empty.out);
    const std::string notes = chaos_note(place("chaos_model.config")) + "\n" +
                              exception_note(place("exception_skill.config")) + "\n";
    std::string expected_log = krv_test::read_file_text(log());
    expected_log.insert(expected_log.find("Settings: "), notes);
    EXPECT_EQ(missing_log, expected_log);
}

// With no --config-dir every place of the lookup is named: beside the program, the installed
// share folder, and Resources/ in the working directory.
TEST_F(Config_notes, without_a_folder_the_note_names_every_place_looked_in) {
    const krv_test::Temp_folder bare("krv-bare-bin");
    const fs::path krvrand = krvrand_copy_in(bare.path());
    const std::string line = "cd " + krv_test::shell_quote(work_.string()) + " && " +
                             krv_test::shell_quote(krvrand.string()) +
                             " test --seed 3 --models chaos --moves no --log /dev/null --data " +
                             krv_test::shell_quote(data()) + " 2>" +
                             krv_test::shell_quote((root_ / "err").string()) + " >/dev/null";
    ASSERT_EQ(krv_test::run_command(line), 0);
    const fs::path bin = fs::canonical(bare.path());
    EXPECT_EQ(krv_test::read_file_text(root_ / "err"),
              chaos_note((bin / "Resources/chaos_model.config").string() + ", " +
                         (bin.parent_path() / "share/krv-randomizer/chaos_model.config").string() +
                         ", Resources/chaos_model.config") +
                  "\n");

    // The build's own program finds its Resources/: nothing to tell.
    const Cli_run found = run({"test", "--data", data(), "--seed", "3", "--models", "chaos",
                               "--moves", "rank", "--log", "/dev/null"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.err, "");
}

}  // namespace
}  // namespace e2e
