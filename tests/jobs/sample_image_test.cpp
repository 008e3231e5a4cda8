// The randomize and test jobs on the sample image, with the data folder made by an export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_fixtures.h"
#include "jobs/jobs.h"
#include "jobs/option_code.h"
#include "support/ecma130_verifier.h"
#include "support/test_image.h"

namespace {

using namespace job_fixtures;

// Runs the export, randomize and test jobs on a sample image in a temporary folder and compares
// the bytes, logs and results they leave. The fixture makes the image, exports its data files into
// "data" and keeps a copy of the image bytes. randomize() then changes that image in place, and
// exported() reads it back through a fresh export. Tests that randomize in a loop write the kept
// bytes back first, because all runs share the one image file.
const char* const data_names[] = {"DATA4000.BIN", "ENEMYSET.BIN", "MODELDT0.BIN", "VEXLNGDT.BIN",
                                  "WAZADATA.BIN"};

// The member order matters: folder comes before image_path, whose initializer already needs the
// folder's path, and is destroyed after it.
class Sample_jobs : public testing::Test {
  protected:
    Sample_jobs() : image_path(krv_test::make_sample_image(folder.path())) {
        fs::create_directory(folder / "data");
        // The export has to run before a job changes the image, so that "data" holds the
        // unrandomized files every later comparison starts from.
        export_job(image(), data_folder());
        // Both configuration files there and empty: no chaos range, no exception.
        fs::create_directory(folder / "config");
        krv_test::write_file_bytes(folder / "config/chaos_model.config", {});
        krv_test::write_file_bytes(folder / "config/exception_skill.config", {});
        settings.config_dir = folder / "config";
        settings.log_file = folder / "krv_randomizer.log";
        original = read_file_bytes(image_path);
    }

    std::string image() const { return image_path.string(); }
    std::string data_folder() const { return (folder / "data").string(); }
    fs::path test_folder() const { return folder / "data_test"; }
    Job_result randomize(const Option_set& options) {
        return randomize_job(image(), data_folder(), options, settings);
    }
    // The data files as an export of the current image gives them.
    std::map<std::string, Bytes> exported() {
        // A test may call this more than once, so the folder can already hold an earlier export.
        // The returned map holds the bytes themselves and stays valid when the files are replaced.
        const fs::path out = folder / "exported";
        fs::create_directories(out);
        export_job(image(), out.string());
        std::map<std::string, Bytes> files;
        for (const char* name : data_names) {
            files[name] = read_file_bytes(out / name);
        }
        return files;
    }

    krv_test::Temp_folder folder{"krv-jobs-sample"};
    fs::path image_path;
    Job_settings settings;
    Bytes original;
};

// Every randomizer on, with other choices in the groups than the tiny image's tests take.
Option_set everything_else(uint32_t seed) {
    // What is not overridden here stays as everything() sets it, such as the moves, the tech
    // effects and the domain music.
    Option_set options = everything(seed);
    options.models = Model_choice::random;
    options.creatures = Creature_choice::any;
    options.innate = Innate_choice::rank;
    options.evolutions = Evolution_choice::chaos;
    options.safety = Safety_choice::alternative;
    options.multiplier = 4;
    return options;
}

TEST_F(Sample_jobs, example_run_logs_exactly_its_option_lines_and_the_seed) {
    // Only the seed is set, so the expected lines also pin down the default of each option the log
    // names. The whole list is compared, so an extra, missing or moved line fails.
    const Job_result result = randomize(seeded(123456789));
    EXPECT_EQ(lines_of(read_file_text(settings.log_file)),
              (std::vector<std::string>{
                  "Image: " + image(), "Model Randomize: Random_Model",
                  "Move Randomize: No_Restriction", "Vexling Randomize: Rank_Restriction",
                  "Innate Skill Randomize: No", "Evolution Randomize: No", "Safety-Option: On",
                  "Skill animation: Off", "Settings: " + option_code(seeded(123456789), 123456789),
                  "Checksum: " + result.checksum, "Seed: 123456789"}));
    EXPECT_EQ(result.seed, 123456789u);
    // With the default options just these two files are written, in this order. The assertion ends
    // the test before the indexing below could run past the list.
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].name, "ENEMYSET.BIN");
    EXPECT_EQ(result.files[1].name, "VEXLNGDT.BIN");
    EXPECT_GT(result.files[0].changed_records, 0u);
}

TEST_F(Sample_jobs, same_seed_same_bytes_other_seed_other_bytes) {
    for (const Option_set& options : {seeded(5), everything_else(5)}) {
        write_file_bytes(image_path, original);
        randomize(options);
        const Bytes first = read_file_bytes(image_path);
        const std::string first_log = read_file_text(settings.log_file);
        write_file_bytes(image_path, original);
        randomize(options);
        EXPECT_EQ(read_file_bytes(image_path), first);
        // The log path is the same for both runs, so equal text also shows that a run replaces the
        // log instead of appending to it.
        EXPECT_EQ(read_file_text(settings.log_file), first_log);
        EXPECT_NE(first, original);

        // Only the seed differs, 6 against 5, so a change in the bytes can come from nothing else.
        Option_set other = options;
        other.seed = 6;
        write_file_bytes(image_path, original);
        randomize(other);
        EXPECT_NE(read_file_bytes(image_path), first);
    }
}

TEST_F(Sample_jobs, test_job_gives_the_data_the_randomize_job_writes) {
    for (const Option_set& options : {seeded(77), everything_else(77)}) {
        write_file_bytes(image_path, original);
        // A data_test folder left by the previous options could hold a file that the current ones
        // do not write, and the existence check below would then skip it.
        fs::remove_all(test_folder());
        const Job_result randomized = randomize(options);
        const Job_result tested = test_job(data_folder(), options, settings);
        // Reads the image that randomize() changed; test_job is given only the data folder, so the
        // two results are made separately.
        const auto files = exported();
        ASSERT_EQ(tested.files.size(), randomized.files.size());
        for (const Written_file& file : tested.files) {
            EXPECT_EQ(read_file_bytes(file.path), files.at(file.name)) << file.name;
        }
        // Files outside the map keep the exported bytes.
        for (const char* name : data_names) {
            // A name absent from data_test was not written by the test job, so the randomized
            // image must still carry its exported bytes.
            if (!fs::exists(test_folder() / name)) {
                EXPECT_EQ(files.at(name), read_file_bytes(folder / "data" / name)) << name;
            }
        }
    }
}

TEST_F(Sample_jobs, written_sectors_stay_sound_and_others_untouched) {
    randomize(everything_else(31));
    const Bytes after = read_file_bytes(image_path);
    ASSERT_EQ(after.size(), original.size());
    // Comparing with an empty list makes a failure print the entries found.
    EXPECT_EQ(ecma130::check_image(after), std::vector<std::string>{});
    // Only the user data and codes of sectors inside the written extents differ.
    const auto before_files = [&] {
        std::map<std::string, Bytes> files;
        for (const char* name : data_names) {
            files[name] = read_file_bytes(folder / "data" / name);
        }
        return files;
    }();
    const auto after_files = exported();
    // The model table has to stay as it was even though the models are randomized, while each of
    // the other four files must change.
    EXPECT_EQ(after_files.at("MODELDT0.BIN"), before_files.at("MODELDT0.BIN"));
    for (const char* name : {"DATA4000.BIN", "ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN"}) {
        EXPECT_NE(after_files.at(name), before_files.at(name)) << name;
    }
}

TEST_F(Sample_jobs, failed_job_leaves_image_and_folders_as_they_were) {
    fs::remove(folder / "data" / "VEXLNGDT.BIN");
    // Taken after the removal, so the missing file is part of the expected state. The log and
    // data_test would lie in this folder too, so a job that wrote either before failing is
    // noticed.
    const auto before = snapshot(folder.path());
    for (bool test : {false, true}) {
        try {
            if (test) {
                test_job(data_folder(), everything_else(1), settings);
            } else {
                randomize(everything_else(1));
            }
            // FAIL() returns from the test, so a job that ends normally never reaches the snapshot
            // comparison.
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                      "Cannot open the file: " + (folder / "data" / "VEXLNGDT.BIN").string());
        }
        EXPECT_EQ(snapshot(folder.path()), before);
    }
}

}  // namespace
