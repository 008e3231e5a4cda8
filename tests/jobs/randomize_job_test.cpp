// The randomize and test jobs on a tiny hand-made image and data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_fixtures.h"
#include "jobs/jobs.h"
#include "jobs/option_code.h"

namespace {

using namespace job_fixtures;

// Runs the randomize and test jobs on a small workspace and compares the bytes and logs they leave
// behind. GoogleTest builds a new fixture for each test, so each starts with its own image and
// data folder. Both jobs read the records from the data folder; randomize writes them into the
// image in place, test writes them as files into the sibling data_test folder. Both replace the
// same log, so a test that needs a log or an image state later must copy it before the next job
// runs.
class Jobs : public testing::Test {
  protected:
    Job_settings settings() const { return workspace.settings(); }
    Job_result randomize(const Option_set& options) {
        return randomize_job(workspace.image(), workspace.data_folder(), options, settings());
    }
    Job_result test(const Option_set& options) {
        return test_job(workspace.data_folder(), options, settings());
    }
    // Reads the file anew on each call, so the result shows the image as it is at that moment.
    Bytes image() const { return read_file_bytes(workspace.image_path()); }
    std::vector<std::string> log() const { return lines_of(read_file_text(workspace.log_file())); }

    Workspace workspace;
};

TEST_F(Jobs, log_of_the_example_run_holds_exactly_its_lines) {
    const Job_result result = randomize(seeded(42));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    // Options that are off, such as uncatchable and the multiplier, have no line here.
    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  "Image: " + workspace.image(), "Model Randomize: Random_Model",
                  "Move Randomize: No_Restriction", "Vexling Randomize: Rank_Restriction",
                  "Innate Skill Randomize: No", "Evolution Randomize: No", "Safety-Option: On",
                  "Skill animation: Off", "Settings: " + option_code(seeded(42), 42),
                  "Checksum: " + result.checksum, "Seed: 42"}));
    const std::string text = read_file_text(workspace.log_file());
    // The list above holds lines without their ends, so the final newline is checked on the raw
    // text.
    EXPECT_EQ(text.back(), '\n');
}

// Only the data folder is involved, so the log starts directly with the options. The seed is the
// largest 32-bit value and must be logged unsigned.
TEST_F(Jobs, test_job_log_has_no_image_line) {
    const Job_result result = test(seeded(4294967295u));
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Model Randomize: Random_Model", "Move Randomize: No_Restriction",
                         "Vexling Randomize: Rank_Restriction", "Innate Skill Randomize: No",
                         "Evolution Randomize: No", "Safety-Option: On", "Skill animation: Off",
                         "Settings: " + option_code(seeded(4294967295u), 4294967295u),
                         "Checksum: " + result.checksum, "Seed: 4294967295"}));
}

TEST_F(Jobs, same_seed_gives_same_bytes) {
    const Bytes original = image();
    const auto folder = snapshot(workspace.data_folder_path());
    for (const Option_set& options : {seeded(7), everything(7)}) {
        // randomize changes the image in place, so each option set has to start from the original
        // bytes.
        write_file_bytes(workspace.image_path(), original);
        const Job_result first = randomize(options);
        const Bytes first_image = image();
        // Taken before test runs, as that job replaces the log.
        const std::string first_log = read_file_text(workspace.log_file());
        test(options);
        const auto first_test = snapshot(workspace.test_folder_path());

        write_file_bytes(workspace.image_path(), original);
        const Job_result second = randomize(options);
        EXPECT_EQ(image(), first_image);
        EXPECT_EQ(read_file_text(workspace.log_file()), first_log);
        test(options);
        EXPECT_EQ(snapshot(workspace.test_folder_path()), first_test);
        // Without this, two runs that write nothing would also count as equal.
        EXPECT_NE(first_image, original);
        EXPECT_EQ(first.seed, 7u);
        EXPECT_EQ(second.files.size(), first.files.size());
    }
    // Both jobs only ever read the data folder.
    EXPECT_EQ(snapshot(workspace.data_folder_path()), folder);
}

TEST_F(Jobs, different_seeds_differ) {
    const Bytes original = image();
    // everything() is needed here, because DATA4000.BIN and WAZADATA.BIN are written only when
    // options that change them are on.
    randomize(everything(1));
    const Bytes first = image();
    // Both runs start from the same image, so a difference can only come from the seed.
    write_file_bytes(workspace.image_path(), original);
    randomize(everything(2));
    const Bytes second = image();
    for (const auto& name : {"ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN", "DATA4000.BIN"}) {
        EXPECT_NE(extent_of(first, workspace.files(), name),
                  extent_of(second, workspace.files(), name))
            << name;
    }
}

TEST_F(Jobs, test_job_writes_the_bytes_the_randomize_job_writes_into_the_image) {
    for (const Option_set& options : {seeded(99), everything(99)}) {
        const Bytes original = image();
        const Job_result randomized = randomize(options);
        const Job_result tested = test(options);
        // Must stop on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(randomized.files.size(), tested.files.size());
        for (std::size_t i = 0; i < tested.files.size(); ++i) {
            const Written_file& file = tested.files[i];
            EXPECT_EQ(file.path, workspace.test_folder_path() / file.name);
            // A direct comparison works because the data files are whole sectors long, so a file
            // and its extent have the same length.
            EXPECT_EQ(read_file_bytes(file.path), extent_of(image(), workspace.files(), file.name))
                << file.name;
            EXPECT_EQ(randomized.files[i].name, file.name);
            EXPECT_EQ(randomized.files[i].changed_records, file.changed_records);
            // For the randomize job the path is the image for each file, as no separate files are
            // made.
            EXPECT_EQ(randomized.files[i].path, workspace.image_path());
        }
        // Restored only after the comparisons, which read the randomized image.
        write_file_bytes(workspace.image_path(), original);
    }
}

TEST_F(Jobs, writes_only_the_mapped_files) {
    struct Case {
        Option_set options;
        std::vector<std::string> written;
    };
    // Choosing moves by rank changes which techniques the other records refer to, not the
    // technique records, so WAZADATA.BIN stays out of the expected list.
    Option_set moves_rank = seeded(5);
    moves_rank.moves = Move_choice::rank;
    // Models and moves are off, yet ENEMYSET.BIN and VEXLNGDT.BIN are still expected, because the
    // creature choice keeps its default.
    Option_set effects_only = seeded(5);
    effects_only.models = Model_choice::no;
    effects_only.moves = Move_choice::unchecked;
    effects_only.tech_effects = true;
    const Case cases[] = {
        {moves_rank, {"ENEMYSET.BIN", "VEXLNGDT.BIN"}},
        {effects_only, {"ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN"}},
        {everything(5), {"DATA4000.BIN", "ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN"}},
    };
    const Bytes original = image();
    for (const Case& c : cases) {
        write_file_bytes(workspace.image_path(), original);
        // The test job leaves files it does not write in place, so without this the listing below
        // could include files of an earlier case.
        fs::remove_all(workspace.test_folder_path());
        const Job_result result = randomize(c.options);
        test(c.options);
        std::vector<std::string> names;
        for (const auto& file : result.files) {
            names.push_back(file.name);
        }
        // Compared unsorted: the job itself must report its files in name order.
        EXPECT_EQ(names, c.written);
        std::vector<std::string> test_files;
        for (const auto& entry : fs::directory_iterator(workspace.test_folder_path())) {
            test_files.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order, so the names are sorted to match the expected
        // lists.
        std::sort(test_files.begin(), test_files.end());
        EXPECT_EQ(test_files, c.written);
        // The unmapped extents keep every byte; the model table is never written.
        for (const auto& [name, bytes] : workspace.files()) {
            if (std::find(c.written.begin(), c.written.end(), name) == c.written.end()) {
                EXPECT_EQ(extent_of(image(), workspace.files(), name), bytes) << name;
            }
        }
    }
}

TEST_F(Jobs, changed_record_counts_match_the_records_that_differ) {
    const Job_result result = randomize(everything(11));
    // start is where the first record lies. DATA4000.BIN has a head before its records, and
    // counting from 0 would cut the records at the wrong places.
    const struct {
        std::string name;
        std::size_t start;
        std::size_t record;
    } tables[] = {{"ENEMYSET.BIN", 0, sizeof(Enemy_set)},
                  {"VEXLNGDT.BIN", 0, sizeof(Vexling_set)},
                  {"DATA4000.BIN", Data4000::records_offset, sizeof(Domain_set)}};
    for (const auto& table : tables) {
        const Bytes before = workspace.files().at(table.name);
        const Bytes after = extent_of(image(), workspace.files(), table.name);
        uint32_t differ = 0;
        // Stops when a whole record no longer fits. The zero padding after the last record is
        // compared too and adds nothing as long as it is unchanged.
        for (std::size_t at = table.start; at + table.record <= before.size(); at += table.record) {
            differ += !std::equal(before.begin() + at, before.begin() + at + table.record,
                                  after.begin() + at);
        }
        const auto file = std::find_if(result.files.begin(), result.files.end(),
                                       [&](const Written_file& f) { return f.name == table.name; });
        // Must stop the test if the file is not reported, because the iterator is dereferenced
        // below.
        ASSERT_NE(file, result.files.end());
        // Otherwise a job that changed nothing and reported 0 would pass.
        EXPECT_GT(differ, 0u) << table.name;
        EXPECT_EQ(file->changed_records, differ) << table.name;
    }
}

// The image is deliberately not restored between the runs. If the second run took its records from
// the image, the multiplier of 3 would be applied twice and give nine times the original.
TEST_F(Jobs, randomizing_twice_starts_from_the_folder_again) {
    randomize(everything(3));
    const Bytes first = image();
    randomize(everything(3));
    EXPECT_EQ(image(), first);
}

TEST_F(Jobs, test_job_reuses_its_folder_and_overwrites_its_files) {
    fs::create_directory(workspace.test_folder_path());
    // A short file of other bytes plays the leftover of an earlier run. The size check below shows
    // that it is replaced as a whole.
    write_file_bytes(workspace.test_folder_path() / "ENEMYSET.BIN", Bytes(10, 0xEE));
    // A file that is none of the job's own must survive, so the job may not empty the folder
    // first.
    write_file_bytes(workspace.test_folder_path() / "other.txt", Bytes(3, 1));
    test(seeded(8));
    const auto first = snapshot(workspace.test_folder_path());
    test(seeded(8));
    EXPECT_EQ(snapshot(workspace.test_folder_path()), first);
    EXPECT_EQ(read_file_bytes(workspace.test_folder_path() / "ENEMYSET.BIN").size(),
              workspace.files().at("ENEMYSET.BIN").size());
    EXPECT_EQ(read_file_bytes(workspace.test_folder_path() / "other.txt"), Bytes(3, 1));
}

// Simply adding "_test" to a path that ends in "/" would name a folder inside the data folder. The
// separator has to be dropped first to reach data_test beside it.
TEST_F(Jobs, test_folder_is_the_sibling_even_with_a_trailing_separator) {
    test_job(workspace.data_folder() + "/", seeded(8), settings());
    EXPECT_TRUE(fs::is_regular_file(workspace.test_folder_path() / "ENEMYSET.BIN"));
    EXPECT_FALSE(fs::exists(workspace.data_folder_path() / "_test"));
}

TEST_F(Jobs, unwritable_log_is_no_failure) {
    Job_settings unwritable = settings();
    // The folder "missing" does not exist and the job does not create it, so the log cannot be
    // opened. The job must still finish without throwing.
    unwritable.log_file = workspace.root() / "missing" / "krv_randomizer.log";
    EXPECT_NO_THROW(
        randomize_job(workspace.image(), workspace.data_folder(), seeded(1), unwritable));
    EXPECT_FALSE(fs::exists(unwritable.log_file));
}

TEST_F(Jobs, without_seed_the_clock_gives_it) {
    // Whole seconds taken before and after the job bracket the seed, so the test holds even if the
    // clock ticks over during the run.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const Job_result result = test(Option_set{});
    const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    EXPECT_GE(result.seed, static_cast<uint32_t>(before));
    EXPECT_LE(result.seed, static_cast<uint32_t>(after));
    // The log must name the seed taken from the clock, or such a run could not be repeated.
    EXPECT_EQ(log().back(), "Seed: " + std::to_string(result.seed));
}

}  // namespace
