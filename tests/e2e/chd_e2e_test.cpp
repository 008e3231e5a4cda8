// The real krvrand on a CHD, read by the core itself: info, export, a patch and a new bin/cue
// image need no chdman and write nothing beside the CHD, and give the bytes of the same jobs on
// the cue set the CHD was made from; only writing a CHD needs chdman, and without it those jobs
// say so and change nothing.
#include "e2e/image_tracks.h"
#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

using krv_test::Bytes;
using krv_test::read_file_bytes;

constexpr char chd_seed[] = "21";
// A PATH without chdman: the system's programs only.
constexpr char no_chdman[] = "/nonexistent-krv-path";

// A two-track sample (data and audio, a file each) as a cue set in plain/, the CHD chdman makes
// of it in chd/, and the data files exported from the set.
class Chd_e2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!krv_test::have_chdman()) {
            GTEST_SKIP() << "chdman is not installed";
        }
        fs::create_directories(root_ / "plain");
        fs::create_directories(root_ / "chd");
        fs::create_directories(root_ / "out");
        krv_test::run_sample_tool({(root_ / "plain" / "disc.bin").string(), "--split-tracks"});
        krv_test::run_chdman({"createcd", "-i", cue().string(), "-o", chd().string()});
        ASSERT_EQ(run({"export", "--image", cue().string(), "--data", data()}).status, 0);
    }

    fs::path cue() const { return root_ / "plain" / "disc.cue"; }
    fs::path chd() const { return root_ / "chd" / "disc.chd"; }
    std::string data() const { return (root_ / "data").string(); }
    fs::path out(const std::string& name) const { return root_ / "out" / name; }

    Cli_run run(const std::vector<std::string>& arguments, const std::string& path = "") const {
        return run_krvrand(arguments, root_.path(), path);
    }
    // A randomize job of the pick into an output (["--ppf", PATCH] or ["--output", NEW]).
    Cli_run randomize(const fs::path& pick, const std::vector<std::string>& output,
                      const std::string& path = "") const {
        std::vector<std::string> arguments{"randomize", "--image", pick.string(), "--seed",
                                           chd_seed,    "--log",   "/dev/null"};
        arguments.insert(arguments.end(), output.begin(), output.end());
        return run(arguments, path);
    }

    krv_test::Temp_folder root_{"krv-chd-e2e"};
};

TEST_F(Chd_e2e, reading_jobs_need_no_chdman_and_give_the_cue_sets_bytes) {
    const Tree beside = snapshot(root_ / "chd");

    const Cli_run info = run({"info", "--image", chd().string()}, no_chdman);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(lines_of(info.out)[1], "Format: CHD, codecs cdlz cdzl cdfl");
    // The same data files where the cue set has them.
    const auto from_chd = extents_from_info(info.out);
    const auto from_cue = extents_from_info(run({"info", "--image", cue().string()}).out);
    ASSERT_EQ(from_chd.size(), 5u);
    for (const auto& [name, extent] : from_cue) {
        EXPECT_EQ(from_chd.at(name).first_sector, extent.first_sector) << name;
        EXPECT_EQ(from_chd.at(name).records, extent.records) << name;
    }

    ASSERT_EQ(
        run({"export", "--image", chd().string(), "--data", out("exported").string()}, no_chdman)
            .status,
        0);
    EXPECT_EQ(snapshot(out("exported")), snapshot(data()));

    // The patch: the data track's offsets are the same whatever holds the track.
    ASSERT_EQ(randomize(chd(), {"--ppf", out("chd.ppf").string()}, no_chdman).status, 0);
    ASSERT_EQ(randomize(cue(), {"--ppf", out("cue.ppf").string()}).status, 0);
    EXPECT_EQ(read_file_bytes(out("chd.ppf")), read_file_bytes(out("cue.ppf")));

    // A new cue set: the same files, sheet and tracks, as one made from the cue set.
    fs::create_directories(out("from chd"));
    fs::create_directories(out("from cue"));
    const Cli_run converted =
        randomize(chd(), {"--output", (out("from chd") / "new.cue").string()}, no_chdman);
    ASSERT_EQ(converted.status, 0) << converted.err;
    ASSERT_EQ(randomize(cue(), {"--output", (out("from cue") / "new.cue").string()}).status, 0);
    EXPECT_EQ(snapshot(out("from chd")), snapshot(out("from cue")));

    // A raw image: every track in one file, the data track first.
    ASSERT_EQ(randomize(chd(), {"--output", out("new.bin").string()}, no_chdman).status, 0);
    Bytes joined = read_file_bytes(out("from cue") / "new (Track 01).bin");
    const Bytes audio = read_file_bytes(out("from cue") / "new (Track 02).bin");
    joined.insert(joined.end(), audio.begin(), audio.end());
    EXPECT_TRUE(read_file_bytes(out("new.bin")) == joined);

    EXPECT_EQ(snapshot(root_ / "chd"), beside) << "nothing written beside the CHD";
}

TEST_F(Chd_e2e, writing_a_chd_without_chdman_says_what_to_do_and_changes_nothing) {
    const Tree before = snapshot(root_.path());
    const std::string message =
        "Writing a CHD needs chdman (Debian package mame-tools); or choose --ppf or --output "
        "NEW.cue.\n";
    const std::vector<std::vector<std::string>> jobs{
        {"randomize", "--image", chd().string(), "--data", data(), "--seed", chd_seed},
        {"import", "--image", chd().string(), "--data", data()},
        {"randomize", "--image", chd().string(), "--output", out("new.chd").string(), "--seed",
         chd_seed},
    };
    for (const auto& job : jobs) {
        const Cli_run result = run(job, no_chdman);
        EXPECT_EQ(result.status, 1) << job[0];
        EXPECT_EQ(result.err, message) << job[0];
    }
    EXPECT_EQ(snapshot(root_.path()), before);
}

TEST_F(Chd_e2e, a_new_chd_holds_the_changes_with_the_originals_codecs) {
    fs::create_directories(out("from cue"));
    ASSERT_EQ(randomize(chd(), {"--output", out("new.chd").string()}).status, 0);
    ASSERT_EQ(randomize(cue(), {"--output", (out("from cue") / "new.cue").string()}).status, 0);
    // chdman extracts the disc as one file: the data track and the audio track after it.
    Bytes joined = read_file_bytes(out("from cue") / "new (Track 01).bin");
    const Bytes audio = read_file_bytes(out("from cue") / "new (Track 02).bin");
    joined.insert(joined.end(), audio.begin(), audio.end());
    EXPECT_TRUE(krv_test::extract_cd(out("new.chd")).bin == joined);
    const Cli_run original = run({"info", "--image", chd().string()});
    const Cli_run made = run({"info", "--image", out("new.chd").string()});
    EXPECT_EQ(lines_of(made.out)[1], lines_of(original.out)[1]);
    // Only the new CHD in its folder: the work folder is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 2);
}

// Reading a CHD writes nothing beside it: a patch of a CHD in a folder no one may write.
TEST_F(Chd_e2e, a_chd_in_a_read_only_folder_still_gives_a_patch) {
    if (running_as_root()) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    fs::permissions(root_ / "chd",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Cli_run patch = randomize(chd(), {"--ppf", out("chd.ppf").string()});
    fs::permissions(root_ / "chd", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(patch.status, 0) << patch.err;
    EXPECT_TRUE(fs::exists(out("chd.ppf")));
}

}  // namespace
}  // namespace e2e
