// The outputs that keep the clean image, on the real krvrand: for every form, the new image and
// the PPF patch (applied by the tests' own reader) give exactly the in-place job's bytes, with
// --data and without it; the pick never changes; refusals change nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <functional>

#include "e2e/image_tracks.h"
#include "e2e/krvrand_runner.h"
#include "support/ppf_applier.h"

namespace e2e {
namespace {

using krv_test::Bytes;
using krv_test::read_file_bytes;

// For each image form, a fixture makes a sample image, exports its data files, snapshots it as
// clean and randomizes a copy in place with one fixed seed. The tests then run the same seed with
// --output or --ppf and compare the results with that copy, so the in-place job is the reference
// for both. They can compare bytes only because the seed and the exported data are the same in the
// runs they compare. A second fixture runs jobs that must be refused and compares a snapshot of
// its whole folder from before and after.
constexpr char output_seed[] = "7";

// One form of image: how to make it, what --output writes for it, and its data track.
struct Output_form {
    // Becomes part of the gtest test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // When true, SetUp skips the test before make runs if chdman is absent. The tests then compare
    // decoded data tracks instead of the files listed in same_bytes.
    bool needs_chdman;
    std::function<fs::path(const fs::path& folder)> make;  // returns the path to pick
    // A name inside the out folder, passed to --output. For a form with a sheet it is also the
    // name under which the new sheet is expected.
    const char* new_name;
    // Files of the in-place result and of the new image that must hold the same bytes, data
    // track first. A cue sheet's FILE names are the only change between the two sheets.
    std::vector<std::pair<std::string, std::string>> same_bytes;
    const char* sheet;  // the pick's cue sheet, when the new one must follow it; else null
    // The data track in 2352-byte sectors from its start, read from a folder of the form.
    std::function<Bytes(const fs::path& folder, const std::string& file)> track_2352;
};

// For forms whose data track file already holds 2352-byte sectors from its first byte, so the
// file's bytes are the track.
Bytes plain_track(const fs::path& folder, const std::string& file) {
    return read_file_bytes(folder / file);
}

std::vector<Output_form> output_forms() {
    return {
        {"raw_2352",
         false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "disc.bin").string()});
             return folder / "disc.bin";
         },
         "new.bin",
         {{"disc.bin", "new.bin"}},
         nullptr,
         plain_track},
        {"raw_2448",
         false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "sub.bin").string(), "--sector-size", "2448"});
             return folder / "sub.bin";
         },
         "new sub.bin",
         {{"sub.bin", "new sub.bin"}},
         nullptr,
         [](const fs::path& folder, const std::string& file) {
             return split_subchannel(read_file_bytes(folder / file)).first;
         }},
        {"cue_sheet",
         false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "Korvane (É).bin").string(), "--cue"});
             return folder / "Korvane (É).cue";
         },
         "Mine.cue",
         {{"Korvane (É).bin", "Mine.bin"}},
         "Korvane (É).cue",
         plain_track},
        {"one_file_multitrack",
         false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "multi.bin").string(), "--multitrack"});
             return folder / "multi.cue";
         },
         "out.cue",
         {{"multi.bin", "out.bin"}},
         "multi.cue",
         plain_track},
        {"split_tracks",
         false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "Split Set.bin").string(), "--split-tracks"});
             return folder / "Split Set.cue";
         },
         "Random Set.cue",
         {{"Split Set (Track 1).bin", "Random Set (Track 01).bin"},
          {"Split Set (Track 2).bin", "Random Set (Track 02).bin"}},
         "Split Set.cue",
         plain_track},
        {"clone_cd",
         false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "clone.img").string(), "--ccd"});
             return folder / "clone.ccd";
         },
         "other.ccd",
         {{"clone.img", "other.img"}, {"clone.sub", "other.sub"}, {"clone.ccd", "other.ccd"}},
         nullptr,
         plain_track},
        {"chd",
         true,
         [](const fs::path& folder) {
             krv_test::make_sample_chd(folder / "disc.chd");
             return folder / "disc.chd";
         },
         "new.chd",
         {},
         nullptr,
         [](const fs::path& folder, const std::string& file) {
             return krv_test::extract_cd(folder / file).bin;
         }},
    };
}

// Works on its own copy of the text and gives the new sheet its expected FILE names, using the
// same pairs that name the compared files. With no pairs the text comes back unchanged.
std::string replaced(std::string text,
                     const std::vector<std::pair<std::string, std::string>>& names) {
    for (const auto& [old_name, new_name] : names) {
        // The quotes make only whole names match: multi.bin is not replaced inside "my multi.bin".
        const std::string quoted = "\"" + old_name + "\"";
        // The search goes on one character after the last match. Starting again at the match
        // itself would never end if a pair held the same name twice.
        for (auto at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
            text.replace(at, quoted.size(), "\"" + new_name + "\"");
        }
    }
    return text;
}

// The last three lines of a job's standard output: settings code, checksum, seed.
std::vector<std::string> game_lines(const std::string& out) {
    std::vector<std::string> lines = lines_of(out);
    // The minimum keeps the range inside the vector: 5 lines give the last 3, while 2 lines give
    // both, so short output fails a comparison instead of reading before the start. The type is
    // spelled out because 3 and size() differ in type.
    return std::vector<std::string>(lines.end() - std::min<std::ptrdiff_t>(3, lines.size()),
                                    lines.end());
}

class Outputs : public ::testing::TestWithParam<Output_form> {
  protected:
    void SetUp() override {
        if (GetParam().needs_chdman && !krv_test::have_chdman()) {
            GTEST_SKIP() << "chdman is not installed";
        }
        for (const char* folder : {"pick", "in-place", "out", "data", "work"}) {
            fs::create_directories(root_ / folder);
        }
        picked_ = GetParam().make(root_ / "pick");
        const Cli_run exported =
            run({"export", "--image", picked_.string(), "--data", (root_ / "data").string()});
        ASSERT_EQ(exported.status, 0) << exported.err;
        clean_ = snapshot(root_ / "pick");

        // The reference: the in-place job on a copy of the pick.
        fs::copy(root_ / "pick", root_ / "in-place", fs::copy_options::recursive);
        in_place_ =
            run({"randomize", "--image", (root_ / "in-place" / picked_.filename()).string(),
                 "--data", (root_ / "data").string(), "--seed", output_seed, "--log", "/dev/null"});
        ASSERT_EQ(in_place_.status, 0) << in_place_.err;
    }

    Cli_run run(const std::vector<std::string>& arguments) const {
        return run_krvrand(arguments, root_ / "work");
    }

    // randomize into output (--output NEW or --ppf PATCH), with or without --data.
    Cli_run randomize_to(const std::string& option, const fs::path& target, bool with_data) {
        std::vector<std::string> arguments = {"randomize", "--image",       picked_.string(),
                                              option,      target.string(), "--seed",
                                              output_seed, "--log",         "/dev/null"};
        // Without --data the job has just the image to work from. It must still match the
        // reference, whose data files were exported from that same pick.
        if (with_data) {
            arguments.insert(arguments.end(), {"--data", (root_ / "data").string()});
        }
        return run(arguments);
    }

    krv_test::Temp_folder root_{"krv-outputs"};
    fs::path picked_;
    Tree clean_;
    // Kept for its standard output: the settings code, checksum and seed that the other jobs must
    // repeat.
    Cli_run in_place_;
};

TEST_P(Outputs, new_image_holds_the_in_place_result_and_the_pick_stays_clean) {
    const Output_form& form = GetParam();
    for (const bool with_data : {true, false}) {
        SCOPED_TRACE(with_data ? "with --data" : "without --data");
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        const fs::path target = root_ / "out" / form.new_name;
        const Cli_run made = randomize_to("--output", target, with_data);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find("\nNew image: " + target.string() + "\n"), std::string::npos)
            << made.out;
        EXPECT_EQ(game_lines(made.out), game_lines(in_place_.out));
        EXPECT_EQ(snapshot(root_ / "pick"), clean_);

        if (form.needs_chdman) {
            EXPECT_EQ(krv_test::extract_cd(target).bin,
                      krv_test::extract_cd(root_ / "in-place" / picked_.filename()).bin);
            EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), {}), 1);
            continue;
        }
        Tree expected;
        for (const auto& [in_place_name, new_name] : form.same_bytes) {
            expected[new_name] = read_file_bytes(root_ / "in-place" / in_place_name);
        }
        if (form.sheet != nullptr) {
            const std::string sheet =
                replaced(read_file_text(root_ / "pick" / form.sheet), form.same_bytes);
            expected[form.new_name] = Bytes(sheet.begin(), sheet.end());
        }
        // Exactly the new image's files, and no temporary file beside them.
        EXPECT_EQ(snapshot(root_ / "out"), expected);
        // The new image is an image krvrand reads like any other.
        EXPECT_EQ(run({"info", "--image", target.string()}).status, 0);
    }
}

TEST_P(Outputs, patch_applied_to_the_clean_track_gives_the_in_place_result) {
    const Output_form& form = GetParam();
    const std::string track =
        form.needs_chdman ? picked_.filename().string() : form.same_bytes.front().first;
    const Bytes clean_track = form.track_2352(root_ / "pick", track);
    const Bytes randomized = form.track_2352(root_ / "in-place", track);
    ASSERT_NE(clean_track, randomized);
    for (const bool with_data : {true, false}) {
        SCOPED_TRACE(with_data ? "with --data" : "without --data");
        const fs::path patch = root_ / "out" / "game.ppf";
        const Cli_run made = randomize_to("--ppf", patch, with_data);
        ASSERT_EQ(made.status, 0) << made.err;
        // For the emulators that look a patch up by the disc's ID, the ID as the disc has it.
        EXPECT_NE(made.out.find("\nPatch: " + patch.string() +
                                "\nEmulators that look patches up by the disc's ID want the same "
                                "file as ZEBQ_473.82 in their patches folder.\n"),
                  std::string::npos)
            << made.out;
        EXPECT_EQ(game_lines(made.out), game_lines(in_place_.out));
        EXPECT_EQ(snapshot(root_ / "pick"), clean_);

        const Bytes ppf = read_file_bytes(patch);
        Bytes patched = clean_track;
        krv_test::apply_ppf(patched, ppf);
        EXPECT_EQ(patched, randomized);
        // The description names the program and the game; records stay in the track, in order.
        const krv_test::Ppf_file file = krv_test::read_ppf(ppf);
        std::string description = "KRV Randomizer 0.8.4 " + game_lines(made.out)[0].substr(10);
        description.resize(50, ' ');
        EXPECT_EQ(file.description, description);
        EXPECT_EQ(file.image_type, 0);
        EXPECT_EQ(file.block_check, 0);
        EXPECT_EQ(file.undo_data, 0);
        uint64_t end_of_last = 0;
        for (const auto& record : file.records) {
            EXPECT_GE(record.offset, end_of_last);
            EXPECT_GE(record.bytes.size(), 1u);
            end_of_last = record.offset + record.bytes.size();
        }
        EXPECT_LE(end_of_last, clean_track.size());
        // No extracted CHD nor temporary file is left anywhere.
        EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), {}), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Outputs, ::testing::ValuesIn(output_forms()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every refusal: exit 1, its message, and not a byte changed anywhere.
class Output_refusals : public Sample_fixture {
  protected:
    // Adds the case's options to a common randomize job. The snapshot spans the fixture's whole
    // root, so a stray new file fails the case just as a changed one does.
    void expect_refused(const std::vector<std::string>& extra, const std::string& message) {
        std::vector<std::string> arguments = {"randomize", "--image", image(),    "--seed",
                                              "3",         "--log",   "/dev/null"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Tree before = snapshot(root_.path());
        const Cli_run refused = run(arguments);
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_EQ(refused.err, message + "\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(snapshot(root_.path()), before);
    }
};

TEST_F(Output_refusals, names_taken_or_unusable_are_refused_before_any_write) {
    const std::string taken = (root_ / "taken.bin").string();
    krv_test::write_file_bytes(taken, {1, 2, 3});
    const std::string missing = (root_ / "none" / "new.bin").string();
    const std::string enemy = data_file("ENEMYSET.BIN");
    // Starts with the quote that closes the path, so a message is put together as "The file \"",
    // the path and this text.
    const std::string output_is_input = "\" is also an input of this job; choose another path.";
    // A second cue sheet naming the pick's file: a new image "sample.cue" beside it would be
    // written over that very file.
    krv_test::write_file_text(root_ / "game.cue",
                              "FILE \"sample.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 "
                              "00:00:00\n");
    // --force lets a job replace an existing file, but not one of its own inputs: the forced cases
    // expect the same message as the others.
    const struct {
        const char* name;
        std::vector<std::string> extra;
        std::string message;
    } cases[] = {
        {"exists",
         {"--output", taken},
         "The file \"" + taken + "\" exists; choose another name or add --force."},
        {"the pick", {"--output", image()}, "The file \"" + image() + output_is_input},
        {"the pick, forced",
         {"--output", image(), "--force"},
         "The file \"" + image() + output_is_input},
        {"a data file",
         {"--output", enemy, "--data", data(), "--force"},
         "The file \"" + enemy + output_is_input},
        {"missing folder",
         {"--output", missing},
         "Cannot write \"" + missing +
             "\": its folder is missing or read-only; choose another folder."},
        {"patch over the pick", {"--ppf", image()}, "The file \"" + image() + output_is_input},
        {"patch over a data file",
         {"--ppf", enemy, "--data", data()},
         "The file \"" + enemy + output_is_input},
        {"patch in a missing folder",
         {"--ppf", (root_ / "none" / "x.ppf").string()},
         "Cannot write \"" + (root_ / "none" / "x.ppf").string() +
             "\": its folder is missing or read-only; choose another folder."},
    };
    // The cases share one fixture. That works because a refused job changes nothing, so the next
    // case starts from the same files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(c.extra, c.message);
    }
    // A track of the cue pick under the new image's names.
    const std::string sheet_track = (root_ / "sample.bin").string();
    const Tree before = snapshot(root_.path());
    // The output is named sample.cue, but the message must name sample.bin, the track file that
    // would go with it and that game.cue already reads.
    const Cli_run over_track =
        run({"randomize", "--image", (root_ / "game.cue").string(), "--output",
             (root_ / "sample.cue").string(), "--force", "--log", "/dev/null"});
    EXPECT_EQ(over_track.status, 1);
    EXPECT_EQ(over_track.err, "The file \"" + sheet_track + output_is_input + "\n");
    EXPECT_EQ(snapshot(root_.path()), before);
}

TEST_F(Output_refusals, force_replaces_an_existing_new_image) {
    const fs::path target = root_ / "taken.bin";
    krv_test::write_file_bytes(target, {1, 2, 3});
    const Cli_run forced = run({"randomize", "--image", image(), "--output", target.string(),
                                "--force", "--seed", "3", "--log", "/dev/null"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(read_file_bytes(image_), original_image_);
    // The size shows that the three old bytes were replaced by a full image; the next check shows
    // that it isn't a plain copy of the pick.
    EXPECT_EQ(read_file_bytes(target).size(), original_image_.size());
    EXPECT_NE(read_file_bytes(target), original_image_);
}

// Another job's NEW appears after this job checked the name: the job stops in the middle of
// writing its spoiler into a pipe (a page of room) while the file is made, and must then leave
// that file alone.
TEST_F(Output_refusals, a_new_image_made_meanwhile_is_never_replaced_without_force) {
    const fs::path pipe = root_ / "spoiler.pipe";
    const fs::path target = root_ / "new.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    // A writer of the test's own keeps the pipe open, so that reads wait for the job's bytes.
    const int held = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
    const std::string line = krv_test::shell_quote(krvrand_path().string()) +
                             " randomize --image " + krv_test::shell_quote(image()) + " --output " +
                             krv_test::shell_quote(target.string()) +
                             " --seed 3 --log /dev/null --spoiler " +
                             krv_test::shell_quote(pipe.string()) + " 2>&1 >/dev/null; echo $?";
    FILE* job = ::popen(line.c_str(), "r");
    ASSERT_NE(job, nullptr);

    char byte = 0;
    ASSERT_EQ(::read(reader, &byte, 1), 1);  // the job is past its checks, its pipe full
    krv_test::write_file_text(target, "another job's image");
    ::close(held);
    std::vector<char> rest(65536);
    while (::read(reader, rest.data(), rest.size()) > 0) {
    }
    ::close(reader);
    std::string told;
    for (int c = std::fgetc(job); c != EOF; c = std::fgetc(job)) {
        told += static_cast<char>(c);
    }
    ::pclose(job);

    EXPECT_EQ(told, "The file \"" + target.string() +
                        "\" exists; choose another name or add --force.\n1\n");
    EXPECT_EQ(read_file_text(target), "another job's image");
    EXPECT_EQ(read_file_bytes(image_), original_image_);
    for (const auto& entry : fs::directory_iterator(root_.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".krv-tmp-"), std::string::npos)
            << entry.path();
    }
}

// Temporary files and CHD folders of killed jobs go from every folder a job writes into; those
// of a running process (1 always runs; no process has the id 999999999) stay.
TEST_F(Output_refusals, leftovers_of_killed_jobs_go_from_every_folder_a_job_writes) {
    const fs::path out = root_ / "out";
    const fs::path chd_folder = root_ / "chd";
    const struct {
        const char* name;
        fs::path folder;
        std::vector<std::string> arguments;
        bool needs_chdman;
    } cases[] = {
        {"a new image's folder",
         out,
         {"randomize", "--image", image(), "--output", (out / "new.bin").string(), "--log",
          "/dev/null"},
         false},
        {"a patch's folder",
         out,
         {"randomize", "--image", image(), "--ppf", (out / "new.ppf").string(), "--log",
          "/dev/null"},
         false},
        {"a CHD's folder",
         chd_folder,
         {"info", "--image", (chd_folder / "disc.chd").string()},
         true},
    };
    for (const auto& c : cases) {
        if (c.needs_chdman && !krv_test::have_chdman()) {
            continue;
        }
        SCOPED_TRACE(c.name);
        fs::remove_all(c.folder);
        fs::create_directories(c.folder / ".krv-chd-999999999-0");
        fs::create_directories(c.folder / ".krv-chd-1-0");
        krv_test::write_file_text(c.folder / ".krv-chd-999999999-0" / "image.bin", "half");
        krv_test::write_file_text(c.folder / ".new.bin.krv-tmp-999999999-0", "half");
        krv_test::write_file_text(c.folder / ".new.bin.krv-tmp-1-0", "in use");
        if (c.needs_chdman) {
            krv_test::make_sample_chd(c.folder / "disc.chd");
        }
        const Cli_run job = run(c.arguments);
        ASSERT_EQ(job.status, 0) << job.err;
        EXPECT_FALSE(fs::exists(c.folder / ".krv-chd-999999999-0"));
        EXPECT_FALSE(fs::exists(c.folder / ".new.bin.krv-tmp-999999999-0"));
        EXPECT_TRUE(fs::exists(c.folder / ".krv-chd-1-0"));
        EXPECT_TRUE(fs::exists(c.folder / ".new.bin.krv-tmp-1-0"));
    }
}

// A patch of an earlier run is replaced; any other file at the patch's name only with --force.
TEST_F(Output_refusals, a_patch_replaces_only_its_own_kind_without_force) {
    const fs::path patch = root_ / "game.ppf";
    const std::string refusal = "The file \"" + patch.string() +
                                "\" is not a patch of this program; choose another name or add "
                                "--force.";
    std::string other_tool(60, ' ');
    other_tool.replace(0, 5, "PPF30");
    other_tool.replace(6, 13, "Another patch");
    const struct {
        const char* name;
        std::string there;
    } foreign[] = {{"someone's notes", "Seed: 12\n"}, {"another tool's patch", other_tool}};
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.name);
        krv_test::write_file_text(patch, c.there);
        expect_refused({"--ppf", patch.string()}, refusal);
        const Cli_run forced = run({"randomize", "--image", image(), "--ppf", patch.string(),
                                    "--force", "--seed", "3", "--log", "/dev/null"});
        ASSERT_EQ(forced.status, 0) << forced.err;
        EXPECT_EQ(read_file_text(patch).rfind("PPF30\x02KRV Randomizer ", 0), 0u);
    }
    // Our own patch from that run: replaced by the next, no --force needed.
    const Cli_run again = run({"randomize", "--image", image(), "--ppf", patch.string(), "--seed",
                               "4", "--log", "/dev/null"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file_bytes(image_), original_image_);
}

TEST_F(Output_refusals, a_new_image_in_a_read_only_folder_is_refused) {
    // Root isn't held back by folder permissions, so the refusal could not happen.
    if (running_as_root()) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const fs::path locked = root_ / "locked";
    fs::create_directories(locked);
    // Read and execute rights stay, so the snapshot can still list the folder while creating a
    // file in it fails.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string target = (locked / "new.bin").string();
    expect_refused({"--output", target},
                   "Cannot write \"" + target +
                       "\": its folder is missing or read-only; choose another folder.");
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(Output_refusals, an_image_being_changed_in_place_is_not_read_meanwhile) {
    // flock holds the exclusive lock an in-place job holds while krvrand runs.
    const std::string line = "flock -x " + krv_test::shell_quote(image()) + " " +
                             krv_test::shell_quote(krvrand_path().string()) +
                             " randomize --image " + krv_test::shell_quote(image()) + " --ppf " +
                             krv_test::shell_quote((root_ / "x.ppf").string()) +
                             " --log /dev/null > " +
                             krv_test::shell_quote((root_ / "err").string()) + " 2>&1";
    // flock passes on the exit status of the command it runs, so this 1 is krvrand's own.
    EXPECT_EQ(krv_test::run_command(line), 1);
    // Both output streams go to this file, so an exact match also shows that nothing was printed
    // on standard output.
    EXPECT_EQ(read_file_text(root_ / "err"),
              "The image \"" + image() + "\" is in use by another job.\n");
    EXPECT_FALSE(fs::exists(root_ / "x.ppf"));
}

// A file system with room for the track's bytes but not for the track and its sheet in whole
// blocks: a tmpfs of exactly the track's pages, in a mount namespace of krvrand's own.
TEST_F(Output_refusals, a_disk_without_room_in_whole_blocks_gets_the_free_space_message) {
    if (krv_test::run_command("unshare -rm true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no mount namespace here (unshare -rm)";
    }
    const fs::path source = root_ / "source";
    const fs::path small = root_ / "small";
    fs::create_directories(source);
    fs::create_directories(small);
    krv_test::run_sample_tool({(source / "disc.bin").string(), "--cue"});
    const uint64_t page = 4096;
    const uint64_t track_pages = (fs::file_size(source / "disc.bin") + page - 1) / page;
    const std::string target = (small / "new.cue").string();
    const std::string inside =
        "mount -t tmpfs -o size=" + std::to_string(track_pages * page) + " tmpfs " +
        krv_test::shell_quote(small.string()) + " && { " +
        krv_test::shell_quote(krvrand_path().string()) + " randomize --image " +
        krv_test::shell_quote((source / "disc.cue").string()) + " --output " +
        krv_test::shell_quote(target) + " --seed 3 --log /dev/null 2>" +
        krv_test::shell_quote((root_ / "err").string()) + "; echo $? >" +
        krv_test::shell_quote((root_ / "status").string()) + "; ls -A " +
        krv_test::shell_quote(small.string()) + " >" +
        krv_test::shell_quote((root_ / "left").string()) + "; }";
    ASSERT_EQ(krv_test::run_command("unshare -rm sh -c " + krv_test::shell_quote(inside) +
                                    " >/dev/null 2>&1"),
              0);
    EXPECT_EQ(read_file_text(root_ / "status"), "1\n");
    EXPECT_EQ(read_file_text(root_ / "err"),
              "Not enough free space beside \"" + target + "\": 1 MB needed.\n");
    EXPECT_EQ(read_file_text(root_ / "left"), "");
}

}  // namespace
}  // namespace e2e
