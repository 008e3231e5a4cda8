// Every failure of the randomize and test jobs: its exact message, and nothing on disk changed.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "job_fixtures.h"
#include "jobs/jobs.h"
#include "jobs/option_code.h"

namespace {

using namespace job_fixtures;

enum class Job { randomize, test };

// One row of the failure table: a single way to break the workspace, run once for each job listed
// in it.
struct Failure_case {
    std::string name;
    std::vector<Job> jobs;
    // Prepares the workspace and the options; returns the expected message.
    std::function<std::string(Workspace&, Option_set&, Job_settings&)> arrange;
};

// Builds the path as text in the form the error messages show it.
std::string data_file(const Workspace& workspace, const std::string& name) {
    return (workspace.data_folder_path() / name).string();
}

// Removes the file and returns the message its absence must cause, so a table row can return the
// result directly.
std::string remove_data_file(Workspace& workspace, const std::string& name) {
    fs::remove(workspace.data_folder_path() / name);
    return "Cannot open the file: " + data_file(workspace, name);
}

// A smaller size cuts the image at its end, which is how the rows below make a truncated disc.
void resize_image(const Workspace& workspace, std::size_t size) {
    Bytes image = read_file_bytes(workspace.image_path());
    image.resize(size);
    write_file_bytes(workspace.image_path(), image);
}

std::vector<Failure_case> failure_cases() {
    const std::vector<Job> both{Job::randomize, Job::test};
    return {
        {"ImageMissing",
         {Job::randomize},
         [](Workspace& w, Option_set&, Job_settings&) {
             fs::remove(w.image_path());
             return "Cannot open the file: " + w.image();
         }},
        {"ImageFailsTheCheck",
         {Job::randomize},
         [](Workspace& w, Option_set&, Job_settings&) {
             Bytes image = read_file_bytes(w.image_path());
             // One changed byte in the checked text is enough for the image to be refused.
             image[disc_layout::check_offset + 10] = '3';
             write_file_bytes(w.image_path(), image);
             return "The file: \"" + w.image() + "\" is not Korvane Image File!!";
         }},
        {"ImageTooShortForTheFileTable",
         {Job::randomize},
         [](Workspace& w, Option_set&, Job_settings&) {
             // The cut lies behind the checked text, so the image passes the check and fails only
             // when more of it is read; otherwise the message of the row above would appear.
             resize_image(w, disc_layout::executable_offset + 5 * raw_sector::size);
             return "Cannot read the image: " + w.image();
         }},
        {"ExtentPastTheImageEnd",
         {Job::randomize},
         [](Workspace& w, Option_set& options, Job_settings&) {
             // WAZADATA.BIN lies last; its last sector is cut off. The extents before it must
             // not be written either.
             options.tech_effects = true;
             options.domain_music = true;
             const Image_layout layout = layout_of(w.files());
             // This is one past the file's last sector. A file of 3 sectors at 100 gives 103, and
             // the image is then cut to 102 sectors, so only sector 102 is lost.
             const uint32_t end = layout.lba.at("WAZADATA.BIN") + layout.sectors.at("WAZADATA.BIN");
             resize_image(w, std::size_t{end - 1} * raw_sector::size);
             return "Cannot read the image: " + w.image();
         }},
        {"NoCreatureOption", both,
         [](Workspace&, Option_set& options, Job_settings&) {
             // With no creature choice the job stops because of its options, while all files are
             // in place.
             options.creatures = Creature_choice::unchecked;
             return std::string("Error init Vexling Randomizer");
         }},
        {"EncountersMissing", both,
         [](Workspace& w, Option_set&, Job_settings&) {
             return remove_data_file(w, "ENEMYSET.BIN");
         }},
        {"CreaturesMissing", both,
         [](Workspace& w, Option_set&, Job_settings&) {
             return remove_data_file(w, "VEXLNGDT.BIN");
         }},
        {"DomainsMissingWithDomainMusic", both,
         [](Workspace& w, Option_set& options, Job_settings&) {
             // The option makes DATA4000.BIN a required file; the last job in
             // failed_jobs_lines_never_reach_the_next_log succeeds without it because domain_music
             // is off there.
             options.domain_music = true;
             return remove_data_file(w, "DATA4000.BIN");
         }},
        {"ModelTableMissingWithUncatchable", both,
         [](Workspace& w, Option_set& options, Job_settings&) {
             options.uncatchable = true;
             return remove_data_file(w, "MODELDT0.BIN");
         }},
        {"TechniquesMissingWithEffectsOff", both,
         [](Workspace& w, Option_set&, Job_settings&) {
             // The technique file is required even with effects off, so this row sets no option,
             // and the next one expects the same message with effects on.
             return remove_data_file(w, "WAZADATA.BIN");
         }},
        {"TechniquesMissingWithEffectsOn", both,
         [](Workspace& w, Option_set& options, Job_settings&) {
             options.tech_effects = true;
             return remove_data_file(w, "WAZADATA.BIN");
         }},
        {"BadChaosConfigurationLine", both,
         [](Workspace& w, Option_set& options, Job_settings&) {
             options.models = Model_choice::chaos;
             write_file_bytes(w.config_dir() / "chaos_model.config",
                              {'1', '0', '-', '2', '0', '\n', 'x', '\n'});
             return "Bad line 2 in " + (w.config_dir() / "chaos_model.config").string() + ": \"x\"";
         }},
        {"BadExceptionConfigurationLine", both,
         [](Workspace& w, Option_set&, Job_settings&) {
             // No option is set here: this configuration is read with the default choices as well.
             write_file_bytes(w.config_dir() / "exception_skill.config",
                              {'4', 'A', '\n', 'z', 'z', '\n'});
             return "Bad line 2 in " + (w.config_dir() / "exception_skill.config").string() +
                    ": \"zz\"";
         }},
        {"ConfigurationLineWithControlCharacters", both,
         [](Workspace& w, Option_set&, Job_settings&) {
             // Control characters are shown escaped, the zero byte as \0 and the escape byte as
             // \x1B, while printable ones stay. The carriage return before the line feed does not
             // appear in the quoted text.
             write_file_bytes(w.config_dir() / "exception_skill.config",
                              {'4', 'A', '\n', 'z', '\0', 0x1B, '[', '2', 'J', '\r', '\n'});
             return "Bad line 2 in " + (w.config_dir() / "exception_skill.config").string() +
                    ": \"z\\0\\x1B[2J\"";
         }},
        {"SpoilerCannotBeWritten", both,
         [](Workspace& w, Option_set&, Job_settings& settings) {
             // The parent folder does not exist, so the file cannot be created. The settings come
             // by reference, so the job sees this change.
             settings.spoiler_file = w.root() / "missing" / "spoiler.txt";
             return "Cannot open the file: " + settings.spoiler_file.string();
         }},
        {"TestFolderCannotBeMade",
         {Job::test},
         [](Workspace& w, Option_set&, Job_settings&) {
             // An ordinary file takes the name of the folder that the test job has to make.
             write_file_bytes(w.test_folder_path(), Bytes(4, 0x42));
             return std::string("Error creating folder test");
         }},
    };
}

struct Failure_run {
    Failure_case failure;
    Job job;
};

// GoogleTest finds this function by its argument type and prints the row's name instead of the raw
// bytes of the object.
void PrintTo(const Failure_run& run, std::ostream* out) {
    *out << run.failure.name;
}

std::vector<Failure_run> failure_runs() {
    std::vector<Failure_run> runs;
    for (const auto& failure : failure_cases()) {
        for (Job job : failure.jobs) {
            // The row is copied into each run, since the table from failure_cases() is gone after
            // the loop. A row with both jobs gives two runs.
            runs.push_back({failure, job});
        }
    }
    return runs;
}

class Job_failures : public testing::TestWithParam<Failure_run> {};

TEST_P(Job_failures, report_exact_message_and_leave_every_byte) {
    Workspace workspace;
    Option_set options;
    options.seed = 17;
    Job_settings settings = workspace.settings();
    // An earlier job's log: a failed job neither rewrites nor adds to it.
    write_file_bytes(workspace.log_file(), {'o', 'l', 'd', '\n'});
    // The damage must be done before the snapshot, so that it belongs to the state the job has to
    // leave alone. Options and settings are changed here as well, before the job gets them.
    const std::string expected = GetParam().failure.arrange(workspace, options, settings);
    const auto before = snapshot(workspace.root());

    try {
        if (GetParam().job == Job::randomize) {
            randomize_job(workspace.image(), workspace.data_folder(), options, settings);
        } else {
            test_job(workspace.data_folder(), options, settings);
        }
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        // One side is a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(error.what(), expected);
    }
    // The snapshot is of the whole workspace root, so a changed image, a touched log and a
    // leftover file all count as failures.
    EXPECT_EQ(snapshot(workspace.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, Job_failures, testing::ValuesIn(failure_runs()),
                         [](const auto& info) {
                             // Names in one suite must be unique, so a row that serves both jobs
                             // gets two endings, such as NoCreatureOption_Randomize and
                             // NoCreatureOption_Test.
                             return info.param.failure.name +
                                    (info.param.job == Job::randomize ? "_Randomize" : "_Test");
                         });

TEST(Job_failures, failed_jobs_lines_never_reach_the_next_log) {
    Workspace workspace;
    const Job_settings settings = workspace.settings();
    Option_set failing;
    failing.seed = 1;
    // The failing jobs use another model choice than the good one, so a line carried over from
    // them would stand out in the log.
    failing.models = Model_choice::chaos;
    failing.creatures = Creature_choice::unchecked;
    Option_set missing_file = failing;
    missing_file.creatures = Creature_choice::rank;
    missing_file.domain_music = true;
    // Only missing_file needs this file, so it fails here while the good job below still succeeds.
    fs::rename(workspace.data_folder_path() / "DATA4000.BIN", workspace.root() / "DATA4000.BIN");

    // The two failures have different causes, an option and a missing file, and come from both
    // kinds of job in the same process, where leftover lines could survive.
    EXPECT_THROW(randomize_job(workspace.image(), workspace.data_folder(), failing, settings),
                 std::runtime_error);
    EXPECT_THROW(test_job(workspace.data_folder(), missing_file, settings), std::runtime_error);
    EXPECT_FALSE(fs::exists(workspace.log_file()));

    Option_set good;
    good.seed = 2;
    good.models = Model_choice::no;
    const Job_result result = test_job(workspace.data_folder(), good, settings);
    // The complete list of lines is compared, so a single extra line from an earlier job fails the
    // test.
    EXPECT_EQ(lines_of(read_file_text(workspace.log_file())),
              (std::vector<std::string>{
                  "Model Randomize: No", "Move Randomize: No_Restriction",
                  "Vexling Randomize: Rank_Restriction", "Innate Skill Randomize: No",
                  "Evolution Randomize: No", "Safety-Option: On", "Skill animation: Off",
                  "Settings: " + option_code(good, 2), "Checksum: " + result.checksum, "Seed: 2"}));
}

}  // namespace

namespace {

// The test folder is replaced as a whole: a folder where the creature file should go stops the
// job before the encounter file, the first of the map, is written either.
TEST(Job_failures, test_result_that_cannot_be_created_writes_none_of_the_folder) {
    Workspace workspace;
    const Job_settings settings = workspace.settings();
    fs::create_directories(workspace.test_folder_path() / "VEXLNGDT.BIN");
    Option_set options;
    options.seed = 3;
    try {
        test_job(workspace.data_folder(), options, settings);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "The file: \"" +
                                    (workspace.test_folder_path() / "VEXLNGDT.BIN").string() +
                                    "\" is not a regular file.");
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(workspace.test_folder_path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"VEXLNGDT.BIN"});
    EXPECT_FALSE(fs::exists(workspace.log_file()));
}

}  // namespace
