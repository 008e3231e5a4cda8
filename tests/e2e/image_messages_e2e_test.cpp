// Files no job can work on: each gets the message that says what it is and what to do, exit 1,
// and not a byte changed anywhere. And a CHD job that fails half-way leaves the CHD as it was.
#include <functional>

#include "e2e/image_tracks.h"
#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

using krv_test::Bytes;
using krv_test::read_file_bytes;
using krv_test::write_file_bytes;

// Builds images krvrand must refuse and CHD jobs that break off half-way, then checks exit status,
// message and files against what was there before. A table of Unsupported entries pairs a maker,
// which writes the input into a temporary folder, with the message expected for the path it
// returns; one parameterized test runs four commands on each entry. The Chd_failure tests share a
// fixture that exports a CHD's data, keeps the CHD's bytes for comparison and can put a script
// named chdman first on krvrand's PATH. Inputs that need only a recognizable start come from
// with_magic, which lays the magic over 60000 filler bytes.
Bytes with_magic(std::string_view magic) {
    Bytes bytes(60000, 0x5A);
    std::copy(magic.begin(), magic.end(), bytes.begin());
    return bytes;
}

// The archive made by its Debian tool when that is installed, else its magic bytes.
fs::path archive(const fs::path& folder, const std::string& name, const std::string& tool,
                 const std::string& arguments, std::string_view magic) {
    const fs::path out = folder / name;
    // Which branch runs depends on the machine, so an entry's message has to fit both a real
    // archive and filler that only begins like one.
    if (!tool.empty() && have_tool(tool)) {
        // The tool's arguments name inner.bin without a folder, which works because the command
        // line changes into folder first.
        krv_test::make_sample_image(folder, "inner.bin");
        // The tool's own redirection (gzip -c ... > out) is inside the parentheses and wins.
        const std::string line = "cd " + krv_test::shell_quote(folder.string()) + " && (" + tool +
                                 " " + arguments + ") > /dev/null 2>&1";
        // A failing tool is recorded but does not stop the function: ASSERT_ macros need a void
        // function, and this one returns a path.
        EXPECT_EQ(krv_test::run_command(line), 0) << line;
        fs::remove(folder / "inner.bin");
    } else {
        write_file_bytes(out, with_magic(magic));
    }
    return out;
}

// One row of the table. The message is computed from the path that make returned, since the
// temporary folder's name is known only while the test runs.
struct Unsupported {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    std::function<fs::path(const fs::path& folder)> make;
    std::function<std::string(const fs::path& picked)> message;
};

// For /tmp/x/disc.zip this begins: The file: "/tmp/x/disc.zip" is a compressed archive. The
// newline that ends the message is added by the test, not here.
std::string file_message(const fs::path& picked, const std::string& what) {
    return "The file: \"" + picked.string() + "\" " + what;
}

// Building the table touches no disk: the lambdas capture nothing and write their files only when
// a test calls make.
std::vector<Unsupported> cases() {
    return {
        {"iso_image",
         [](const fs::path& folder) {
             // The user data of every sector: what an ISO ripper writes.
             const Bytes raw = read_file_bytes(krv_test::make_sample_image(folder, "raw.bin"));
             fs::remove(folder / "raw.bin");
             Bytes iso;
             // Steps from sector to sector and copies only the user data of each; a tail shorter
             // than a whole sector is left out, because the condition tests the sector's end, not
             // its start.
             for (std::size_t at = 0; at + raw_sector::size <= raw.size(); at += raw_sector::size) {
                 iso.insert(iso.end(),
                            raw.begin() + static_cast<std::ptrdiff_t>(at + raw_sector::user_offset),
                            raw.begin() + static_cast<std::ptrdiff_t>(at + raw_sector::user_offset +
                                                                      raw_sector::user_size));
             }
             write_file_bytes(folder / "disc.iso", iso);
             return folder / "disc.iso";
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is an ISO image of 2048-byte sectors; choose the raw image of "
                                 "the disc (.bin/.cue or .img/.ccd with 2352-byte sectors).");
         }},
        {"zip",
         [](const fs::path& f) {
             return archive(f, "disc.zip", "zip", "-q disc.zip inner.bin", {"PK\x03\x04", 4});
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a compressed archive (zip); extract the disc image from "
                                 "it first.");
         }},
        {"seven_zip",
         [](const fs::path& f) {
             return archive(f, "disc.7z", "7z", "a disc.7z inner.bin", {"7z\xBC\xAF\x27\x1C", 6});
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a compressed archive (7z); extract the disc image from "
                                 "it first.");
         }},
        {"gzip",
         [](const fs::path& f) {
             // With -c gzip writes to standard output, so the archive gets its name from the
             // redirection. The magic holds no zero byte and needs no explicit length.
             return archive(f, "disc.bin.gz", "gzip", "-c inner.bin > disc.bin.gz", "\x1F\x8B");
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a compressed archive (gzip); extract the disc image from "
                                 "it first.");
         }},
        {"xz",
         [](const fs::path& f) {
             // The literal is split because a hex escape takes every hex digit that follows: \xFD7
             // would be read as one escape. The length 6 keeps the final zero byte, which a plain
             // literal would lose.
             return archive(f, "disc.bin.xz", "xz", "-c inner.bin > disc.bin.xz",
                            {"\xFD"
                             "7zXZ\0",
                             6});
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a compressed archive (xz); extract the disc image from "
                                 "it first.");
         }},
        {"bzip2",
         [](const fs::path& f) {
             return archive(f, "disc.bin.bz2", "bzip2", "-c inner.bin > disc.bin.bz2", "BZh");
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a compressed archive (bzip2); extract the disc image "
                                 "from it first.");
         }},
        {"rar",
         [](const fs::path& f) {
             return archive(f, "disc.rar", "rar", "a disc.rar inner.bin", {"Rar!\x1A\x07", 6});
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a compressed archive (rar); extract the disc image from "
                                 "it first.");
         }},
        {"ecm",
         [](const fs::path& f) {
             // The length 4 counts the zero byte after ECM; without it the view would end after
             // three characters.
             write_file_bytes(f / "disc.bin.ecm", with_magic({"ECM\0", 4}));
             return f / "disc.bin.ecm";
         },
         [](const fs::path& p) {
             return file_message(p, "is ECM-packed; unpack it to a .bin first.");
         }},
        {"pbp",
         [](const fs::path& f) {
             // The magic begins with a zero byte, so without the length the view would be empty
             // and the file nothing but filler.
             write_file_bytes(f / "EBOOT.PBP", with_magic({"\0PBP", 4}));
             return f / "EBOOT.PBP";
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is a PBP package; choose the raw image of the disc "
                                 "(.bin/.cue).");
         }},
        {"audio_track",
         [](const fs::path& f) {
             // The tool is given Game.bin, but the path picked is that of the second track, so
             // this name must match the one the tool writes.
             krv_test::run_sample_tool({(f / "Game.bin").string(), "--split-tracks"});
             return f / "Game (Track 2).bin";
         },
         [](const fs::path& p) {
             return file_message(p,
                                 "is an audio track; choose the .cue sheet or the data track "
                                 "(Track 1).");
         }},
        {"cue_without_data_track",
         [](const fs::path& f) {
             // The image exists, so the track's mode is the only thing left for the sheet to be
             // refused for.
             krv_test::make_sample_image(f, "disc.bin");
             krv_test::write_file_text(
                 f / "disc.cue",
                 "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
             return f / "disc.cue";
         },
         [](const fs::path& p) {
             return "The cue sheet \"" + p.string() + "\" names no MODE2/2352 data track.";
         }},
        // libcue once printed its parse errors beside the message; a folder is no track's file.
        {"cue_naming_a_folder_in_a_line_libcue_could_not_parse",
         [](const fs::path& f) {
             krv_test::make_sample_image(f, "disc.bin");
             // The folder "/" exists on the system, and the stray ?! follows an otherwise complete
             // INDEX line. The expected message is still the one about the data track.
             krv_test::write_file_text(f / "disc.cue",
                                       "FILE \"/\" BINARY\n  TRACK 01 MODE2/2352\n"
                                       "    INDEX 01 00:00:00 ?!\n");
             return f / "disc.cue";
         },
         [](const fs::path& p) {
             return "The cue sheet \"" + p.string() + "\" names no MODE2/2352 data track.";
         }},
        // A sheet by its name whose text is none: the line that is not a cue command.
        {"cue_with_a_line_that_is_no_command",
         [](const fs::path& f) {
             krv_test::make_sample_image(f, "disc.bin");
             krv_test::write_file_text(f / "disc.cue",
                                       "FILE \"disc.bin\" BINARY\n\n  TRAK 01 MODE2/2352\n"
                                       "    INDEX 01 00:00:00\n");
             return f / "disc.cue";
         },
         [](const fs::path& p) {
             return "The cue sheet \"" + p.string() +
                    "\" cannot be read: line 3 is not a cue command.";
         }},
        {"cue_of_utf16_without_its_mark",
         [](const fs::path& f) {
             krv_test::make_sample_image(f, "disc.bin");
             Bytes sheet;
             for (const char c : std::string("FILE \"disc.bin\" BINARY\r\n")) {
                 // Each character is followed by a zero byte, low byte first: F becomes 46 00. No
                 // byte order mark is put in front.
                 sheet.insert(sheet.end(), {static_cast<uint8_t>(c), 0});
             }
             // The upper-case name also checks that the file is taken for a cue sheet whatever the
             // case of its extension.
             write_file_bytes(f / "DISC.CUE", sheet);
             return f / "DISC.CUE";
         },
         [](const fs::path& p) {
             return "The cue sheet \"" + p.string() +
                    "\" cannot be read: line 1 is not a cue command.";
         }},
        {"cue_of_comments_only",
         [](const fs::path& f) {
             // Both lines are proper cue commands, so the complaint must be about the missing data
             // track and not about a line that is no command.
             krv_test::write_file_text(f / "disc.cue", "REM made by hand\nTITLE \"Korvane\"\n");
             return f / "disc.cue";
         },
         [](const fs::path& p) {
             return "The cue sheet \"" + p.string() + "\" names no MODE2/2352 data track.";
         }},
        {"cue_whose_file_is_missing",
         [](const fs::path& f) {
             // The track itself is of the accepted mode, so only the absent file can stop the job.
             krv_test::write_file_text(
                 f / "disc.cue",
                 "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
             return f / "disc.cue";
         },
         [](const fs::path& p) {
             // The message names the missing image, not the sheet that was picked. Its path is in
             // the sheet's folder although krvrand runs in another, so the name must be resolved
             // from the sheet.
             return "Cannot open the file: " + (p.parent_path() / "gone.bin").string();
         }},
        {"clone_cd_whose_image_is_missing",
         [](const fs::path& f) {
             krv_test::write_file_text(f / "disc.ccd", "[CloneCD]\nVersion=3\n");
             return f / "disc.ccd";
         },
         [](const fs::path& p) {
             // The image is looked for beside the .ccd under the same stem: disc.ccd leads to
             // disc.img.
             return "Cannot open the file: " + (p.parent_path() / "disc.img").string();
         }},
        {"damaged_chd",
         [](const fs::path& f) {
             // The first eight bytes announce a CHD and the rest of the header is filler, so the
             // file is recognized by its start and then fails.
             write_file_bytes(f / "disc.chd", with_magic("MComprHD"));
             return f / "disc.chd";
         },
         [](const fs::path& p) {
             return "The CHD \"" + p.string() + "\" is damaged in its header.";
         }},
        {"missing_file", [](const fs::path& f) { return f / "nothing here.bin"; },
         [](const fs::path& p) { return "Cannot open the file: " + p.string(); }},
        {"anything_else",
         [](const fs::path& f) {
             // 100000 bytes is a whole number of neither 2048-byte nor 2352-byte sectors, and the
             // repeated 0x11 matches none of the magics above.
             write_file_bytes(f / "other.bin", Bytes(100000, 0x11));
             return f / "other.bin";
         },
         [](const fs::path& p) { return file_message(p, "is not Korvane Image File!!"); }},
    };
}

// Adds nothing of its own; it only carries the table row that GetParam() returns.
class Unsupported_images : public ::testing::TestWithParam<Unsupported> {};

TEST_P(Unsupported_images, every_command_gets_the_message_and_nothing_changes) {
    // The image gets a folder apart from the working directory and the data, so that its snapshot
    // holds only what make produced.
    krv_test::Temp_folder images("krv-unsupported");
    krv_test::Temp_folder root("krv-unsupported-data");
    const fs::path picked = GetParam().make(images.path());
    // The data folder stays empty, so import and randomize have nothing to read there either; the
    // message about the image must still be the one that appears.
    fs::create_directories(root / "data");
    // Taken after make, so its files count as the starting state, and before the first command.
    const krv_test::Tree before = krv_test::snapshot(images.path());
    const krv_test::Tree data_before = krv_test::snapshot(root / "data");

    const std::vector<std::vector<std::string>> commands{
        {"info", "--image", picked.string()},
        {"export", "--image", picked.string(), "--data", (root / "data").string()},
        {"import", "--image", picked.string(), "--data", (root / "data").string()},
        {"randomize", "--image", picked.string(), "--data", (root / "data").string(), "--seed", "1",
         "--log", "/dev/null"},
    };
    // The commands run one after another on the same files, and EXPECT_ lets the later ones run
    // when an earlier one fails; command[0] tells which it was.
    for (const auto& command : commands) {
        const Cli_run run = run_krvrand(command, root.path());
        EXPECT_EQ(run.status, 1) << command[0];
        // The whole of standard error is compared, so one extra line, such as a library's own
        // complaint, fails the test.
        EXPECT_EQ(run.err, GetParam().message(picked) + "\n") << command[0];
        EXPECT_EQ(run.out, "") << command[0];
    }
    // Compared once after all four commands: a difference shows that something changed, not which
    // command did it.
    EXPECT_EQ(krv_test::snapshot(images.path()), before);
    EXPECT_EQ(krv_test::snapshot(root / "data"), data_before);
}

// The lambda turns the row's name into the test's suffix, so the zip row runs as
// Every/Unsupported_images.every_command_gets_the_message_and_nothing_changes/zip.
INSTANTIATE_TEST_SUITE_P(Every, Unsupported_images, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A CHD of the sample and its exported data, beside a folder of stand-in chdman programs.
class Chd_failure : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!krv_test::have_chdman()) {
            GTEST_SKIP() << "chdman is not installed";
        }
        real_chdman_ = tool_path("chdman");
        chd_ = images_ / "disc.chd";
        krv_test::make_sample_chd(chd_);
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "bin");
        // This export uses the real chdman. If it fails, the fatal assertion keeps the test body
        // from running.
        ASSERT_EQ(run_krvrand({"export", "--image", chd_.string(), "--data", data()}, root_.path())
                      .status,
                  0);
        original_ = read_file_bytes(chd_);
    }

    // chdman as found in PATH: a script that runs the real one, doing createcd as body says.
    std::string stand_in(const std::string& createcd_body) {
        const fs::path script = root_ / "bin" / "chdman";
        // Every subcommand but createcd goes straight to the real program with its arguments
        // unchanged. A createcd body that neither ends nor replaces the shell would fall through
        // to that exec as well.
        krv_test::write_file_text(script, "#!/bin/sh\nif [ \"$1\" = createcd ]; then\n" +
                                              createcd_body + "\nfi\nexec " +
                                              krv_test::shell_quote(real_chdman_) + " \"$@\"\n");
        fs::permissions(script, fs::perms::owner_all);
        // The script's folder comes first so that it wins over an installed chdman; the system
        // folders follow for the commands the bodies use, such as sleep and strace.
        return (root_ / "bin").string() + ":/usr/bin:/bin";
    }

    // Names no --output and no --ppf, so the job is to replace the CHD itself, which is the case
    // these tests break off.
    Cli_run randomize(const std::string& search_path) {
        return run_krvrand({"randomize", "--image", chd_.string(), "--data", data(), "--seed", "3",
                            "--log", "/dev/null"},
                           root_.path(), search_path);
    }

    void expect_original_alone() {
        // Compared inside EXPECT_TRUE so that a mismatch does not print the contents of two
        // images.
        EXPECT_TRUE(read_file_bytes(chd_) == original_);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(images_.path())) {
            names.push_back(entry.path().filename().string());
        }
        // The iterator also yields names that begin with a dot, so a leftover working folder makes
        // the list longer and fails here.
        EXPECT_EQ(names, std::vector<std::string>{"disc.chd"});
    }

    std::string data() const { return (root_ / "data").string(); }

    krv_test::Temp_folder root_{"krv-chd-failure"};
    // Kept apart from root_, which holds the data, the scripts and the working directory;
    // expect_original_alone relies on nothing but the CHD belonging here.
    krv_test::Temp_folder images_{"krv-chd-failure-image"};
    std::string real_chdman_;
    fs::path chd_;
    Bytes original_;
};

// The new CHD would be renamed over a read-only one: refused before chdman runs, with what to do.
TEST_F(Chd_failure, read_only_chd_says_to_make_it_writable) {
    if (krv_test::running_as_root()) {
        GTEST_SKIP() << "file rights do not bind root";
    }
    // Only the file loses its write bits. The folder stays writable, so the file system would not
    // prevent a rename over the CHD.
    fs::permissions(chd_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    for (const std::string command : {"randomize", "import"}) {
        const Cli_run run =
            run_krvrand({command, "--image", chd_.string(), "--data", data()}, root_.path());
        EXPECT_EQ(run.status, 1) << command;
        // Only randomize has other outputs to offer.
        EXPECT_EQ(run.err, make_writable("Cannot open the file: " + chd_.string(), command) + "\n");
        // Checked after each command, so a change made by randomize is not put down to import.
        expect_original_alone();
    }
}

TEST_F(Chd_failure, chdman_killed_while_compressing) {
    // The real chdman runs in the background for 0.2 seconds and is killed as $!. The script then
    // kills itself as $$, because krvrand's child is the shell, and only its death by signal gives
    // the status expected below.
    const std::string path = stand_in("  " + krv_test::shell_quote(real_chdman_) +
                                      " \"$@\" > /dev/null 2>&1 &\n  sleep 0.2\n  kill -9 $!\n"
                                      "  kill -9 $$");
    const Cli_run run = randomize(path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "chdman failed: killed by signal 9\n");
    expect_original_alone();
}

TEST_F(Chd_failure, disk_full_while_compressing) {
    if (!have_tool("strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    // chdman writes the new CHD with pwrite64 (its messages with write): every such write
    // fails as on a full disk.
    const std::string path = stand_in(
        "  exec strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:error=ENOSPC " +
        krv_test::shell_quote(real_chdman_) + " \"$@\"");
    const Cli_run run = randomize(path);
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 tests for a prefix. Between it and the system's error text the wording
    // is chdman's own, so the message is not compared whole.
    EXPECT_EQ(run.err.rfind("chdman failed: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    expect_original_alone();
}

TEST_F(Chd_failure, krvrand_killed_while_compressing) {
    const fs::path started = root_ / "compressing";
    const std::string path =
        stand_in("  : > " + krv_test::shell_quote(started.string()) + "\n  exec sleep 60");
    // krvrand in the background, killed once its chdman has begun to compress.
    std::string line = "cd " + krv_test::shell_quote(root_.path().string()) +
                       " && PATH=" + krv_test::shell_quote(path) + " " +
                       krv_test::shell_quote(krvrand_path().string()) + " randomize --image " +
                       krv_test::shell_quote(chd_.string()) + " --data " +
                       krv_test::shell_quote(data()) +
                       " --seed 3 --log /dev/null > /dev/null 2>&1 & job=$!; " +
                       "for i in $(seq 1 600); do [ -e " + krv_test::shell_quote(started.string()) +
                       " ] && break; sleep 0.05; done; kill -9 $job; wait $job; exit 0";
    // The loop waits at most 600 times 0.05 seconds, about 30 seconds, for the marker. The closing
    // exit 0 hides the status that wait returns for a killed job, so it cannot fail this check.
    ASSERT_EQ(krv_test::run_command(line), 0);
    // Without the marker compression never began, and the checks below would say nothing about a
    // kill during it.
    ASSERT_TRUE(fs::exists(started));
    // Only the bytes are compared at this point; expect_original_alone would fail, because the
    // working folder is still expected beside the CHD.
    EXPECT_TRUE(read_file_bytes(chd_) == original_);
    bool left_over = false;
    for (const auto& entry : fs::directory_iterator(images_.path())) {
        left_over = left_over || entry.path().filename().string().rfind(".krv-chd-", 0) == 0;
    }
    EXPECT_TRUE(left_over) << "a killed run cannot tidy up after itself";

    // The killed run's folder goes at the next use of the image.
    const Cli_run info = run_krvrand({"info", "--image", chd_.string()}, root_.path());
    EXPECT_EQ(info.status, 0) << info.err;
    // The same check can hold now: info has to remove the folder as well as leave the CHD's bytes
    // alone.
    expect_original_alone();
}

TEST_F(Chd_failure, leftovers_of_a_killed_run_go_at_the_next_use) {
    // No process has this id, so the folder is a killed run's.
    const fs::path leftover = images_ / ".krv-chd-999999999-0";
    fs::create_directories(leftover);
    // A file inside makes the folder non-empty, so removing it takes a recursive delete.
    krv_test::write_file_text(leftover / "image.bin", "half");
    // The info command is enough to trigger the clearing; no job that writes the image is needed.
    const Cli_run run = run_krvrand({"info", "--image", chd_.string()}, root_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    expect_original_alone();
}

}  // namespace
}  // namespace e2e
