// krvrand randomize and test on the sample image: seeds, summaries, log and spoiler files.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

using Randomize = Sample_fixture;

// Runs randomize and test jobs on a fresh sample image and its exported data, and checks the
// summary, the log, the spoiler and the bytes written. These arguments are the common case; tests
// that need more options build their own list. Jobs take their tables from the data folder and
// write to the image, so a test that compares two runs either restores the image in between or
// leaves it on purpose. The default log lands in the work folder, where the next job replaces it,
// so it must be read before that.
std::vector<std::string> randomize_arguments(const std::string& image, const std::string& data,
                                             const std::string& seed) {
    return {"randomize", "--image", image, "--data", data, "--seed", seed};
}

TEST_F(Randomize, summary_names_the_written_files_and_the_seed) {
    const Cli_run result = run(randomize_arguments(image(), data(), "42"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto lines = lines_of(result.out);
    // Technique effects and domain music off: only these two extents are written.
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("ENEMYSET.BIN: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" records changed -> " + image())) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("VEXLNGDT.BIN: ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Settings: KRV1-")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("Checksum: ")) << lines[3];
    EXPECT_EQ(lines[4], "Seed: 42");
    EXPECT_NE(krv_test::read_file_bytes(image_), original_image_);
}

// With technique effects and domain music on, four files are written instead of two, in name
// order, so there are seven lines and the settings code moves to index 4.
TEST_F(Randomize, every_option_reaches_the_job) {
    const Cli_run result = run({"randomize",      "--image",        image(),        "--data",
                                data(),           "--models",       "chaos",        "--moves",
                                "rank",           "--creatures",    "any",          "--innate",
                                "chaos",          "--evolutions",   "rank",         "--uncatchable",
                                "--safety",       "alternative",    "--multiplier", "3",
                                "--tech-effects", "--domain-music", "--seed",       "9"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 7u) << result.out;
    EXPECT_TRUE(lines[0].starts_with("DATA4000.BIN: "));
    EXPECT_TRUE(lines[3].starts_with("WAZADATA.BIN: "));
    // The log repeats the settings and checksum lines of the summary, so those two are taken from
    // the output, while the text for the options is spelled out in full.
    EXPECT_EQ(read_file_text(work_ / "krv_randomizer.log"),
              "Image: " + image() +
                  "\nModel Randomize: Chaos_Model\nMove Randomize: Move_Restriction\n"
                  "Vexling Randomize: No_Restriction\nInnate Skill Randomize: Chaos\n"
                  "Evolution Randomize: Rank Restriction\nOther-Options: Uncatchable Vexlin\n"
                  "Safety-Option: On\nOther-Options: Exp / Bits Multiplier (3)\n"
                  "Skill animation: On\nOther-Options: Domain Music\n" +
                  lines[4] + "\n" + lines[5] + "\nSeed: 9\n");
}

TEST_F(Randomize, same_seed_gives_the_same_image_and_log) {
    ASSERT_EQ(run(randomize_arguments(image(), data(), "1234")).status, 0);
    const krv_test::Bytes first_image = krv_test::read_file_bytes(image_);
    const std::string first_log = read_file_text(work_ / "krv_randomizer.log");

    // Puts the original image back, so the second run starts from the same bytes as the first.
    krv_test::write_file_bytes(image_, original_image_);
    ASSERT_EQ(run(randomize_arguments(image(), data(), "1234")).status, 0);
    EXPECT_EQ(krv_test::read_file_bytes(image_), first_image);
    // The same text is possible only as long as the log holds nothing that changes from run to
    // run, such as a time.
    EXPECT_EQ(read_file_text(work_ / "krv_randomizer.log"), first_log);
    EXPECT_TRUE(first_log.starts_with("Image: " + image() + "\n"));
    EXPECT_TRUE(first_log.ends_with("\nSeed: 1234\n"));
}

// Unlike the test above, the image is not restored here. A job that took its tables from the
// already randomized image would change them a second time and give other bytes.
TEST_F(Randomize, randomizing_twice_starts_from_the_folder_again) {
    ASSERT_EQ(run(randomize_arguments(image(), data(), "77")).status, 0);
    const krv_test::Bytes once = krv_test::read_file_bytes(image_);
    ASSERT_EQ(run(randomize_arguments(image(), data(), "77")).status, 0);
    EXPECT_EQ(krv_test::read_file_bytes(image_), once);
}

TEST_F(Randomize, different_seeds_give_different_images) {
    ASSERT_EQ(run(randomize_arguments(image(), data(), "1")).status, 0);
    const krv_test::Bytes first = krv_test::read_file_bytes(image_);
    // Restored so that the seed is the one thing that differs between the two runs.
    krv_test::write_file_bytes(image_, original_image_);
    ASSERT_EQ(run(randomize_arguments(image(), data(), "2")).status, 0);
    EXPECT_NE(krv_test::read_file_bytes(image_), first);
}

// The clock is read before and after the job, and the seed must lie between the two readings. If
// they are 100 and 101, both values are accepted.
TEST_F(Randomize, without_a_seed_the_clock_gives_one) {
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const auto before = now();
    const Cli_run result = run({"randomize", "--image", image(), "--data", data()});
    const auto after = now();
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = lines_of(result.out);
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(lines.back().starts_with("Seed: "));
    // "Seed: " is 6 characters long, so the number starts at index 6.
    const long long seed = std::stoll(lines.back().substr(6));
    // The bounds are cut to 32 bits like the seed they are compared with, then widened so that
    // both sides have the same signed type.
    EXPECT_GE(seed, static_cast<long long>(static_cast<uint32_t>(before)));
    EXPECT_LE(seed, static_cast<long long>(static_cast<uint32_t>(after)));
}

// The test job writes the same bytes into DIR_test that randomize writes into the extents.
TEST_F(Randomize, test_job_gives_the_bytes_of_the_randomized_extents) {
    // Shared by both jobs, so the command is the only difference. The last two options bring in
    // WAZADATA.BIN and DATA4000.BIN, so four files can be compared.
    const std::vector<std::string> options = {"--seed", "555", "--tech-effects", "--domain-music"};
    std::vector<std::string> test_arguments = {"test", "--data", data()};
    test_arguments.insert(test_arguments.end(), options.begin(), options.end());
    const Cli_run test_run = run(test_arguments);
    ASSERT_EQ(test_run.status, 0) << test_run.err;
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
    // Read now because the randomize job below writes its log under the same name.
    const std::string test_log = read_file_text(work_ / "krv_randomizer.log");
    EXPECT_TRUE(test_log.starts_with("Model Randomize: ")) << test_log;
    EXPECT_NE(test_run.out.find("ENEMYSET.BIN: "), std::string::npos);
    // The output folder's name is the data folder's path with _test added, so it lies beside the
    // data folder and not inside it.
    EXPECT_NE(test_run.out.find(" -> " + (fs::path(data() + "_test") / "ENEMYSET.BIN").string()),
              std::string::npos)
        << test_run.out;

    std::vector<std::string> randomize = {"randomize", "--image", image(), "--data", data()};
    randomize.insert(randomize.end(), options.begin(), options.end());
    const Cli_run randomize_run = run(randomize);
    ASSERT_EQ(randomize_run.status, 0) << randomize_run.err;
    const std::string randomize_log = read_file_text(work_ / "krv_randomizer.log");
    // The two logs may differ only in the Image line, since a test job has no image.
    EXPECT_EQ(randomize_log, "Image: " + image() + "\n" + test_log);

    const fs::path exported = root_ / "exported";
    fs::create_directory(exported);
    // Reads the randomized files back out of the image. They go into a new folder so that the
    // job's own data files stay out of the comparison.
    ASSERT_EQ(run({"export", "--image", image(), "--data", exported.string()}).status, 0);
    for (const char* name : {"DATA4000.BIN", "ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN"}) {
        EXPECT_EQ(krv_test::read_file_bytes(exported / name),
                  krv_test::read_file_bytes(fs::path(data() + "_test") / name))
            << name;
    }
    // The exported data includes this file, but the test job does not write it, so it must not
    // appear among the results.
    EXPECT_FALSE(fs::exists(fs::path(data() + "_test") / "MODELDT0.BIN"));
}

TEST_F(Randomize, spoiler_and_log_go_where_they_are_told_to) {
    const fs::path spoiler = root_ / "spoiler.txt";
    const fs::path log = root_ / "logs" / "my.log";
    fs::create_directory(root_ / "logs");
    const Cli_run result = run({"randomize", "--image", image(), "--data", data(), "--seed", "8",
                                "--spoiler", spoiler.string(), "--log", log.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    // --log replaces the default place; it does not add a second log.
    EXPECT_FALSE(fs::exists(work_ / "krv_randomizer.log"));
    const std::string log_text = read_file_text(log);
    EXPECT_TRUE(log_text.starts_with("Image: ")) << log_text;
    const std::string spoiler_text = read_file_text(spoiler);
    EXPECT_TRUE(spoiler_text.starts_with("KRV Randomizer spoiler\n")) << spoiler_text;
    // The spoiler must hold the log's text whole and unchanged.
    EXPECT_NE(spoiler_text.find(log_text), std::string::npos);
    EXPECT_NE(spoiler_text.find("== ENEMYSET.BIN: "), std::string::npos);
}

// The second run finds the folder and its files already there. It has to write over them without
// being refused and leave nothing extra behind.
TEST_F(Randomize, test_job_reuses_its_folder) {
    ASSERT_EQ(run({"test", "--data", data(), "--seed", "5"}).status, 0);
    const Tree first = snapshot(data() + "_test");
    ASSERT_EQ(run({"test", "--data", data(), "--seed", "5"}).status, 0);
    EXPECT_EQ(snapshot(data() + "_test"), first);
    EXPECT_EQ(first.size(), 2u);  // ENEMYSET.BIN and VEXLNGDT.BIN
}

}  // namespace
}  // namespace e2e
