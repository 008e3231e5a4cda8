// What keeps an image and the clean copy safe, from outside: outputs over inputs, damaged file
// tables, FIFOs and devices, the lock, the undo journal of an interrupted job, and an export
// over a folder that already holds other files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "e2e/krvrand_runner.h"
#include "image/undo_journal.h"
#include "support/ecma130_verifier.h"
#include "support/file_table_editor.h"
#include "support/sanitizer_build.h"

namespace e2e {
namespace {

// Drives the real krvrand program as a child process on a sample image and data folder, then
// compares its exit status, its two output streams and the bytes left on disk. Refusals form a
// table: a case supplies a setup, a command line and the expected message, and one parameterized
// test applies them around two snapshots of the root folder. The tests after the table cover runs
// that succeed, end with a warning or need several commands in a row. The journal tests encode an
// undo journal themselves, place it beside the image and check what the next command makes of it.
constexpr uint16_t enemy_set_index = 3183;
// Used for the extent that runs past the end; that refusal names the image, not the file of the
// entry.
constexpr uint16_t domain_index = 3616;

std::string output_is_input(const std::string& path) {
    return "The file \"" + path + "\" is also an input of this job; choose another path.";
}

std::string not_regular(const std::string& path) {
    return "The file: \"" + path + "\" is not a regular file.";
}

// Both sector numbers are inclusive: an entry at sector 22 with 4 sectors is reported as 22 to 25.
std::string damaged(const std::string& image, const std::string& name, uint32_t first,
                    uint32_t last) {
    return "The file table of \"" + image + "\" is damaged: " + name + " lies at sectors " +
           std::to_string(first) + " to " + std::to_string(last) + ".";
}

// Image and data stay strings because the messages must repeat them exactly as given on the
// command line, and because the test folder's name is the data folder's name with "_test"
// appended.
struct Paths {
    std::string image;
    std::string data;
    fs::path root;
    std::string data_file(const std::string& name) const {
        return (fs::path(data) / name).string();
    }
};

// A job that must fail before it writes anything: its message, exit 1, every file as it was.
struct Refusal {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs before the first snapshot, so what it changes belongs to the state that must be
    // preserved. It returns void, which the ASSERT macros used in some setups require.
    std::function<void(const Paths&)> setup;
    std::function<std::vector<std::string>(const Paths&)> arguments;
    // Called after setup and before the tested run, so it may look up extents in the table the
    // setup has edited. It leaves out the final line break, which the test adds.
    std::function<std::string(const Paths&)> message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// The extra options go after the fixed ones. The image is the one in the paths, so a case that
// reaches it under another name has to build its own command line.
std::vector<std::string> randomize(const Paths& p, std::vector<std::string> extra) {
    std::vector<std::string> arguments{"randomize", "--image", p.image, "--data",
                                       p.data,      "--seed",  "5"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The test command gets no image here: it works from the data folder and, unless told otherwise,
// writes to the "_test" folder beside it.
std::vector<std::string> test_run(const Paths& p, std::vector<std::string> extra) {
    std::vector<std::string> arguments{"test", "--data", p.data, "--seed", "5"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

std::vector<std::string> transfer(const char* command, const Paths& p) {
    return {command, "--image", p.image, "--data", p.data};
}

// The old name has to go first, since a hard link cannot be created over an existing file.
// Afterwards both names are one file, so a write through either changes the other.
void replace_by_hard_link(const fs::path& target, const fs::path& link) {
    fs::remove(link);
    fs::create_hard_link(target, link);
}

// Removes the file first because mkfifo fails on a name that exists.
void replace_by_fifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// Where a file lies, as info tells it.
Extent extent_of(const Paths& p, const std::string& name) {
    // Starts krvrand's info command, so it depends on info still listing extents when the table is
    // damaged: the overlap cases call it again after their edit.
    return extents_from_info(run_krvrand({"info", "--image", p.image}, p.root).out).at(name);
}

const auto no_setup = [](const Paths&) {};

// The table is built when the tests are registered, before a fixture and its folders exist. That
// is why its entries are functions that receive the paths later instead of ready strings.
std::vector<Refusal> refusals() {
    std::vector<Refusal> cases = {
        // No output over an input.
        {"log_is_the_image", no_setup,
         [](const Paths& p) {
             return randomize(p, {"--log", p.image});
         },
         [](const Paths& p) { return output_is_input(p.image); }},
        {"spoiler_is_the_image", no_setup,
         [](const Paths& p) {
             return randomize(p, {"--spoiler", p.image});
         },
         [](const Paths& p) { return output_is_input(p.image); }},
        {"spoiler_is_a_data_file", no_setup,
         [](const Paths& p) {
             return randomize(p, {"--spoiler", p.data_file("ENEMYSET.BIN")});
         },
         [](const Paths& p) { return output_is_input(p.data_file("ENEMYSET.BIN")); }},
        {"test_log_is_a_data_file", no_setup,
         [](const Paths& p) {
             return test_run(p, {"--log", p.data_file("VEXLNGDT.BIN")});
         },
         [](const Paths& p) { return output_is_input(p.data_file("VEXLNGDT.BIN")); }},
        {"log_is_a_link_to_the_image",
         [](const Paths& p) { fs::create_symlink(p.image, p.root / "log.txt"); },
         [](const Paths& p) {
             // The link's path differs from the image's as text, so comparing strings would not
             // catch it. The message still names the link, as the user gave it.
             return randomize(p, {"--log", (p.root / "log.txt").string()});
         },
         [](const Paths& p) { return output_is_input((p.root / "log.txt").string()); }},
        {"spoiler_is_a_configuration_file",
         [](const Paths& p) {
             fs::create_directory(p.root / "config");
             krv_test::write_file_text(p.root / "config" / "chaos_model.config", "1-5\n");
         },
         [](const Paths& p) {
             // The configuration file becomes an input only through --config-dir; no option names
             // it directly as one.
             return test_run(p, {"--config-dir", (p.root / "config").string(), "--spoiler",
                                 (p.root / "config" / "chaos_model.config").string()});
         },
         [](const Paths& p) {
             return output_is_input((p.root / "config" / "chaos_model.config").string());
         }},
        {"test_file_is_a_hard_link_to_a_data_file",
         [](const Paths& p) {
             // The job is given no output option: the clash lies in the default test folder, where
             // one name already leads to a clean data file. Writing there in place would change
             // the clean copy.
             fs::create_directory(p.data + "_test");
             fs::create_hard_link(p.data_file("WAZADATA.BIN"),
                                  fs::path(p.data + "_test") / "WAZADATA.BIN");
         },
         [](const Paths& p) { return test_run(p, {}); },
         [](const Paths& p) { return output_is_input(p.data + "_test/WAZADATA.BIN"); }},
        // The test folder is replaced as a whole: a file that cannot be replaced (here a folder
        // in its place; on Windows one that another program holds) leaves the last test's
        // files, the earlier ones of the map included.
        {"test_file_that_cannot_be_replaced",
         [](const Paths& p) {
             // A complete first run with seed 5 fills the test folder, so there are earlier
             // results that the refused run could damage.
             ASSERT_EQ(run_krvrand(test_run(p, {"--log", "/dev/null"}), p.root).status, 0);
             fs::remove(fs::path(p.data + "_test") / "VEXLNGDT.BIN");
             fs::create_directory(fs::path(p.data + "_test") / "VEXLNGDT.BIN");
         },
         [](const Paths& p) {
             // Seed 6 instead of the setup's 5: with the same seed, a file replaced too early
             // would get the same bytes again and the snapshots would still agree.
             return std::vector<std::string>{"test", "--data", p.data, "--seed", "6"};
         },
         [](const Paths& p) { return not_regular(p.data + "_test/VEXLNGDT.BIN"); }},
        {"export_data_file_is_a_hard_link_to_the_image",
         [](const Paths& p) { replace_by_hard_link(p.image, p.data_file("ENEMYSET.BIN")); },
         [](const Paths& p) { return transfer("export", p); },
         [](const Paths& p) { return output_is_input(p.data_file("ENEMYSET.BIN")); }},
        {"export_data_file_is_a_symbolic_link_to_the_image",
         [](const Paths& p) {
             // The symbolic link takes the data file's place, so an export that followed it would
             // write extracted data into the image it is reading.
             fs::remove(p.data_file("MODELDT0.BIN"));
             fs::create_symlink(p.image, p.data_file("MODELDT0.BIN"));
         },
         [](const Paths& p) { return transfer("export", p); },
         [](const Paths& p) { return output_is_input(p.data_file("MODELDT0.BIN")); }},
        {"import_data_file_is_a_hard_link_to_the_image",
         [](const Paths& p) { replace_by_hard_link(p.image, p.data_file("ENEMYSET.BIN")); },
         [](const Paths& p) { return transfer("import", p); },
         [](const Paths& p) { return output_is_input(p.image); }},

        // The undo journal's name is the image's too, whether the journal exists or not.
        {"spoiler_at_the_journals_name", no_setup,
         [](const Paths& p) {
             return randomize(p, {"--spoiler", p.image + ".krv-undo"});
         },
         [](const Paths& p) { return output_is_input(p.image + ".krv-undo"); }},
        {"log_at_the_journals_name_of_an_image_reached_through_a_link",
         [](const Paths& p) { fs::create_symlink(p.image, p.root / "link.bin"); },
         [](const Paths& p) {
             // Written out because the image is named through the link here. The refused path is
             // the journal name of the link's target, not of the link.
             return std::vector<std::string>{
                 "randomize", "--image", (p.root / "link.bin").string(), "--data",
                 p.data,      "--log",   p.image + ".krv-undo"};
         },
         [](const Paths& p) { return output_is_input(p.image + ".krv-undo"); }},
        {"spoiler_at_the_journals_name_of_a_hard_link",
         [](const Paths& p) { fs::create_hard_link(p.image, p.root / "copy.bin"); },
         [](const Paths& p) {
             // The image is given under its usual name, but the spoiler takes the name its journal
             // would have under the other hard link. A later command through copy.bin would look
             // for a journal there.
             return randomize(p, {"--spoiler", (p.root / "copy.bin.krv-undo").string()});
         },
         [](const Paths& p) { return output_is_input((p.root / "copy.bin.krv-undo").string()); }},

        // Only regular files; a FIFO never blocks.
        {"image_is_a_fifo", [](const Paths& p) { replace_by_fifo(p.image); },
         [](const Paths& p) { return randomize(p, {}); },
         [](const Paths& p) { return not_regular(p.image); }},
        {"import_image_is_a_fifo", [](const Paths& p) { replace_by_fifo(p.image); },
         [](const Paths& p) { return transfer("import", p); },
         [](const Paths& p) { return not_regular(p.image); }},
        {"export_image_is_a_fifo", [](const Paths& p) { replace_by_fifo(p.image); },
         [](const Paths& p) { return transfer("export", p); },
         [](const Paths& p) { return not_regular(p.image); }},
        {"info_image_is_a_fifo", [](const Paths& p) { replace_by_fifo(p.image); },
         [](const Paths& p) {
             return std::vector<std::string>{"info", "--image", p.image};
         },
         [](const Paths& p) { return not_regular(p.image); }},
        {"image_is_a_device", no_setup,
         [](const Paths& p) {
             // Reading /dev/zero never reaches an end, so a run that accepted it as an image could
             // only finish by the timeout.
             return std::vector<std::string>{"import", "--image", "/dev/zero", "--data", p.data};
         },
         [](const Paths&) { return not_regular("/dev/zero"); }},
        {"data_file_is_a_fifo",
         [](const Paths& p) { replace_by_fifo(p.data_file("VEXLNGDT.BIN")); },
         [](const Paths& p) { return randomize(p, {}); },
         [](const Paths& p) { return not_regular(p.data_file("VEXLNGDT.BIN")); }},
        {"import_data_file_is_a_fifo",
         [](const Paths& p) { replace_by_fifo(p.data_file("DATA4000.BIN")); },
         [](const Paths& p) { return transfer("import", p); },
         [](const Paths& p) { return not_regular(p.data_file("DATA4000.BIN")); }},
        {"export_data_file_is_a_fifo",
         [](const Paths& p) { replace_by_fifo(p.data_file("DATA4000.BIN")); },
         [](const Paths& p) { return transfer("export", p); },
         [](const Paths& p) { return not_regular(p.data_file("DATA4000.BIN")); }},
        {"configuration_file_is_a_fifo",
         [](const Paths& p) {
             fs::create_directory(p.root / "config");
             // No file needs removing here, because the configuration folder has just been created
             // and is empty.
             ASSERT_EQ(::mkfifo((p.root / "config" / "exception_skill.config").c_str(), 0644), 0);
         },
         [](const Paths& p) {
             return randomize(p, {"--config-dir", (p.root / "config").string()});
         },
         [](const Paths& p) {
             return not_regular((p.root / "config" / "exception_skill.config").string());
         }},
        {"log_is_a_folder", [](const Paths& p) { fs::create_directory(p.root / "log"); },
         [](const Paths& p) {
             return randomize(p, {"--log", (p.root / "log").string()});
         },
         [](const Paths& p) { return not_regular((p.root / "log").string()); }},
        {"spoiler_is_a_folder", [](const Paths& p) { fs::create_directory(p.root / "sp"); },
         [](const Paths& p) {
             return test_run(p, {"--spoiler", (p.root / "sp").string()});
         },
         [](const Paths& p) { return not_regular((p.root / "sp").string()); }},

        // Damaged file tables: nothing written.
        {"extent_over_the_root_folder",
         [](const Paths& p) { krv_test::set_file_table_entry(p.image, enemy_set_index, 22, 4); },
         [](const Paths& p) { return transfer("import", p); },
         [](const Paths& p) { return damaged(p.image, "ENEMYSET.BIN", 22, 25); }},
        {"extent_inside_the_executable",
         [](const Paths& p) { krv_test::set_file_table_entry(p.image, enemy_set_index, 341, 2); },
         [](const Paths& p) { return randomize(p, {}); },
         [](const Paths& p) { return damaged(p.image, "ENEMYSET.BIN", 341, 342); }},
        {"overlapping_extents",
         [](const Paths& p) {
             // Read before the edit, while the table is still whole. The new entry starts at the
             // same sector and covers three: if DATA4000.BIN starts at 500, ENEMYSET.BIN claims
             // 500 to 502.
             const Extent domains = extent_of(p, "DATA4000.BIN");
             krv_test::set_file_table_entry(p.image, enemy_set_index, domains.first_sector, 3);
         },
         [](const Paths& p) { return transfer("import", p); },
         [](const Paths& p) {
             // The setup changed only the entry of ENEMYSET.BIN, so the one for DATA4000.BIN still
             // gives the sector where the overlap begins.
             const uint32_t first = extent_of(p, "DATA4000.BIN").first_sector;
             return damaged(p.image, "ENEMYSET.BIN", first, first + 2);
         }},
        {"later_file_overlaps_an_earlier_one",
         [](const Paths& p) {
             const Extent enemies = extent_of(p, "ENEMYSET.BIN");
             // Starts one sector inside ENEMYSET.BIN and is one sector long, so the message has
             // the same number twice. It blames the file that starts inside the other one, whose
             // own entry is unchanged.
             krv_test::set_file_table_entry(p.image, 3180, enemies.first_sector + 1, 1);
         },
         [](const Paths& p) { return randomize(p, {}); },
         [](const Paths& p) {
             const uint32_t first = extent_of(p, "ENEMYSET.BIN").first_sector + 1;
             return damaged(p.image, "VEXLNGDT.BIN", first, first);
         }},
        {"extent_past_the_end",
         [](const Paths& p) {
             // An image of 1000 sectors of 2352 bytes has 999 as its last sector; two sectors from
             // there would need sector 1000, one too many.
             const auto sectors = static_cast<uint32_t>(fs::file_size(p.image) / 2352);
             krv_test::set_file_table_entry(p.image, domain_index, sectors - 1, 2);
         },
         [](const Paths& p) { return transfer("import", p); },
         [](const Paths& p) { return "Cannot read the image: " + p.image; }},
    };
    return cases;
}

// Each case gets a fixture of its own. The parameter interface is mixed in separately because
// Sample_fixture already brings the GoogleTest base class.
class Refused : public Sample_fixture, public ::testing::WithParamInterface<Refusal> {};

// The runs go through `timeout`, so that a FIFO that blocked would fail the case, not hang it.
Cli_run run_with_timeout(const std::vector<std::string>& arguments, const fs::path& work) {
    // When the 20 seconds run out, timeout ends krvrand and returns 124, which none of the callers
    // accepts as the expected status.
    std::vector<std::string> line{"timeout", "20", krvrand_path().string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    // A folder apart from the fixture's root: output files created inside the root would show up
    // as a difference between the two snapshots. It is removed on return, so both files are read
    // before that.
    const krv_test::Temp_folder io("krv-e2e-io");
    std::string command = "cd " + krv_test::shell_quote(work.string()) + " &&";
    for (const auto& argument : line) {
        // Every argument is quoted by itself, so spaces and shell characters in temporary paths
        // reach krvrand unchanged.
        command += " " + krv_test::shell_quote(argument);
    }
    // Standard input comes from /dev/null, so the program cannot wait for a terminal.
    command += " >" + krv_test::shell_quote((io / "out").string()) + " 2>" +
               krv_test::shell_quote((io / "err").string()) + " </dev/null";
    Cli_run run;
    run.status = krv_test::run_command(command);
    run.out = read_file_text(io / "out");
    run.err = read_file_text(io / "err");
    return run;
}

TEST_P(Refused, before_anything_is_written) {
    const Refusal& refusal = GetParam();
    const Paths paths{image(), data(), root_.path()};
    refusal.setup(paths);
    // The order matters: setup first, because messages may depend on the edited table; then the
    // message, which may itself run krvrand; then the snapshot, directly before the run under
    // test.
    const std::string message = refusal.message(paths);
    const Tree before = snapshot(root_.path());

    const Cli_run result = run_with_timeout(refusal.arguments(paths), work_);
    EXPECT_EQ(result.status, 1);
    // The whole of standard error is compared, so an additional warning or a second line fails the
    // case too.
    EXPECT_EQ(result.err, message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(snapshot(root_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cli, Refused, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

class Safety : public Sample_fixture {};

TEST_F(Safety, empty_extent_is_skipped) {
    krv_test::set_file_table_entry(image_, enemy_set_index, 0, 0);
    // Taken after the edit, which itself changes the image. The data folder holds the clean files,
    // so importing the others writes the bytes already there, and any difference would come from
    // the empty entry.
    const krv_test::Bytes before = krv_test::read_file_bytes(image_);
    const Cli_run result = run({"import", "--image", image(), "--data", data()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(krv_test::read_file_bytes(image_), before);
}

TEST_F(Safety, dev_null_and_pipes_take_the_log_and_the_spoiler) {
    // /dev/null is no regular file either, yet it is accepted as an output without a warning,
    // unlike the folders in the refusal table.
    Cli_run result = run({"randomize", "--image", image(), "--data", data(), "--seed", "4", "--log",
                          "/dev/null", "--spoiler", "/dev/null"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    // A FIFO with a reader (what a shell's process substitution hands over) and a pipe as
    // standard output.
    const fs::path fifo = root_ / "log.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path log = root_ / "log.txt";
    const fs::path piped = root_ / "piped.txt";
    // The reader of the FIFO starts in the background, since opening a FIFO waits for its other
    // end. The final wait lets log.txt be complete before it is read. A bare wait returns 0, so
    // the shell's status says nothing about krvrand; the contents checked below do.
    const std::string line =
        "cd " + krv_test::shell_quote(work_.string()) + " && (cat " +
        krv_test::shell_quote(fifo.string()) + " >" + krv_test::shell_quote(log.string()) +
        " & timeout 20 " + krv_test::shell_quote(krvrand_path().string()) + " test --data " +
        krv_test::shell_quote(data()) + " --seed 4 --log " + krv_test::shell_quote(fifo.string()) +
        " --spoiler /dev/stdout | cat >" + krv_test::shell_quote(piped.string()) + "; wait)";
    ASSERT_EQ(krv_test::run_command(line), 0);
    EXPECT_TRUE(read_file_text(log).ends_with("Seed: 4\n")) << read_file_text(log);
    const std::string spoiler = read_file_text(piped);
    EXPECT_TRUE(spoiler.starts_with("KRV Randomizer spoiler\n")) << spoiler;
    EXPECT_NE(spoiler.find("\nSeed: 4\n"), std::string::npos);
}

TEST_F(Safety, a_fifo_without_reader_as_the_log_is_only_a_warning) {
    const fs::path fifo = root_ / "log.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // An ordinary open for writing on a FIFO without a reader blocks for good, so this run needs
    // the timeout. Here the name is accepted and the job still succeeds, with one warning.
    const Cli_run result =
        run_with_timeout({"test", "--data", data(), "--seed", "4", "--log", fifo.string()}, work_);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "Warning: the option log \"" + fifo.string() + "\" could not be written.\n");
}

TEST_F(Safety, a_log_pipe_without_reader_is_only_a_warning) {
    // The reader of standard output is gone before krvrand starts: writing the log there fails
    // (no SIGPIPE end half-way), the job ends normally with the warning.
    const fs::path status = root_ / "status.txt";
    const fs::path err = root_ / "err.txt";
    // The right side of the pipe ends at once, and the sleep gives it time to do so before krvrand
    // writes. The pipeline's status is that of "true", so krvrand's own goes to a file.
    const std::string line = "cd " + krv_test::shell_quote(work_.string()) + " && { sleep 1; " +
                             krv_test::shell_quote(krvrand_path().string()) +
                             " randomize --image " + krv_test::shell_quote(image()) + " --data " +
                             krv_test::shell_quote(data()) + " --seed 4 --log /dev/stdout 2>" +
                             krv_test::shell_quote(err.string()) + "; echo $? >" +
                             krv_test::shell_quote(status.string()) + "; } | true";
    krv_test::run_command(line);
    EXPECT_EQ(read_file_text(status), "0\n");
    EXPECT_EQ(read_file_text(err),
              "Warning: the option log \"/dev/stdout\" could not be written.\n");
    // Shows that the job did its work on the image and lost only the log.
    EXPECT_NE(krv_test::read_file_bytes(image_), original_image_);
}

TEST_F(Safety, a_second_job_on_a_locked_image_fails_at_once) {
    // A flock lock belongs to one open of the file, so krvrand, opening the image again, meets it
    // as a foreign lock. An exclusive flock does not need a descriptor open for writing.
    const int held = ::open(image_.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (const char* command : {"randomize", "import"}) {
        std::vector<std::string> arguments{command, "--image", image(), "--data", data()};
        // The timeout turns a command that waits for the lock, instead of failing at once, into a
        // failed expectation.
        const Cli_run result = run_with_timeout(arguments, work_);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "The image \"" + image() + "\" is in use by another job.\n");
    }
    ::close(held);
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
    // The same image works once the descriptor is closed, so the refusals above came from the lock
    // alone.
    EXPECT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", "1"}).status, 0);
}

// An entry of 65535 sectors past the end once took hundreds of megabytes before its message:
// under a 192 MB address-space limit that allocation fails, the check before it does not.
TEST_F(Safety, an_entry_past_the_end_is_refused_before_memory_is_taken_for_it) {
    if (krv_test::address_sanitizer) {
        GTEST_SKIP() << "the sanitizer reserves far more address space than the limit";
    }
    const auto sectors = static_cast<uint32_t>(fs::file_size(image_) / 2352);
    // The entry claims 65535 sectors of 2352 bytes, 154,138,320 bytes, of which only the first
    // sector exists.
    krv_test::set_file_table_entry(image_, enemy_set_index, sectors - 1, 65535);
    const krv_test::Bytes before = krv_test::read_file_bytes(image_);
    for (const char* command : {"export", "import", "randomize"}) {
        const krv_test::Temp_folder io("krv-e2e-io");
        // The shell's ulimit -v counts in units of 1024 bytes: 196608 of them are 192 MB. It is
        // set in the same shell, so krvrand inherits it and the test process does not.
        const std::string line =
            "cd " + krv_test::shell_quote(work_.string()) + " && ulimit -v 196608 && " +
            krv_test::shell_quote(krvrand_path().string()) + " " + command + " --image " +
            krv_test::shell_quote(image()) + " --data " + krv_test::shell_quote(data()) + " 2>" +
            krv_test::shell_quote((io / "err").string()) + " >/dev/null";
        EXPECT_EQ(krv_test::run_command(line), 1) << command;
        EXPECT_EQ(read_file_text(io / "err"), "Cannot read the image: " + image() + "\n")
            << command;
    }
    EXPECT_EQ(krv_test::read_file_bytes(image_), before);
}

TEST_F(Safety, re_export_keeps_the_clean_copy) {
    const krv_test::Tree clean = snapshot(data_);
    // Randomizing in place makes the image differ from the data folder, so the export that follows
    // has earlier files to set aside.
    ASSERT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", "9"}).status, 0);
    const Cli_run result = run({"export", "--image", image(), "--data", data()});
    ASSERT_EQ(result.status, 0) << result.err;

    // The clean files now lie in one replaced-YYYYMMDD-HHMMSS folder, byte for byte.
    fs::path kept;
    for (const auto& entry : fs::directory_iterator(data_)) {
        if (entry.is_directory()) {
            // Fails on a second subfolder: one export must gather all it replaces in a single
            // place.
            EXPECT_TRUE(kept.empty()) << entry.path();
            kept = entry.path();
        }
    }
    ASSERT_FALSE(kept.empty());
    const std::string name = kept.filename().string();
    // The sample name stands only for the length: 9 characters of "replaced-", 8 digits, a hyphen
    // and 6 digits make 24.
    EXPECT_EQ(name.size(), std::string("replaced-20261216-054000").size()) << name;
    EXPECT_TRUE(name.starts_with("replaced-")) << name;
    const krv_test::Tree moved = snapshot(kept);
    EXPECT_FALSE(moved.empty());
    // Only files that differed are moved, so this folder may hold fewer than the clean copy. What
    // is there must equal the clean bytes, not the newly exported ones.
    for (const auto& [file, bytes] : moved) {
        EXPECT_EQ(bytes, clean.at(file)) << file;
    }
    const auto lines = lines_of(result.out);
    // Five lines are the usual export summary; the sixth, about the moved files, appears only when
    // something was moved.
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines.back(), "The earlier files that differed were moved to " + kept.string());
    EXPECT_TRUE(lines[1].starts_with("ENEMYSET.BIN: ")) << lines[1];
    EXPECT_FALSE(lines[1].starts_with("ENEMYSET.BIN: 0 of ")) << lines[1];

    // Exporting again finds the same bytes: nothing more to keep.
    const Cli_run again = run({"export", "--image", image(), "--data", data()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(lines_of(again.out).size(), 5u) << again.out;
}

TEST_F(Safety, export_into_a_folder_without_earlier_files_says_written) {
    const fs::path fresh = root_ / "fresh";
    // Made beforehand so that the summary keeps its five lines; an export that creates its folder
    // announces that in a line of its own.
    fs::create_directory(fresh);
    const Cli_run result = run({"export", "--image", image(), "--data", fresh.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto extents = extents_from_info(run({"info", "--image", image()}).out);
    const auto lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 5u);
    // Without an earlier file to compare with, the line gives the full record count as "written"
    // instead of "changed" out of a total.
    EXPECT_EQ(lines[1], "ENEMYSET.BIN: " + std::to_string(extents.at("ENEMYSET.BIN").records) +
                            " records written -> " + (fresh / "ENEMYSET.BIN").string());
}

TEST_F(Safety, a_data_file_longer_than_its_extent_counts_only_what_reaches_the_image) {
    krv_test::Bytes enemies = krv_test::read_file_bytes(data_file("ENEMYSET.BIN"));
    // The clean contents stay in front, so the part that fits the extent equals the image and only
    // the added tail differs.
    enemies.insert(enemies.end(), 4096, 0x77);
    krv_test::write_file_bytes(data_file("ENEMYSET.BIN"), enemies);
    // The extent's capacity comes from the image, so the longer file on disk must not raise this
    // number.
    const uint32_t records =
        extents_from_info(run({"info", "--image", image()}).out).at("ENEMYSET.BIN").records;

    const Cli_run imported = run({"import", "--image", image(), "--data", data()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The tail differs but never reaches the image, hence 0 changed. ENEMYSET.BIN is the second
    // line of an import summary, but the first of a randomize summary below.
    EXPECT_EQ(lines_of(imported.out).at(1),
              "ENEMYSET.BIN: 0 of " + std::to_string(records) + " records changed -> " + image());
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);

    const fs::path spoiler = root_ / "spoiler.txt";
    const Cli_run randomized = run({"randomize", "--image", image(), "--data", data(), "--seed",
                                    "3", "--spoiler", spoiler.string()});
    ASSERT_EQ(randomized.status, 0) << randomized.err;
    const std::string line = lines_of(randomized.out).at(0);
    ASSERT_TRUE(line.starts_with("ENEMYSET.BIN: ")) << line;
    // "ENEMYSET.BIN: " is 14 characters long, so the number starts at position 14 and ends at the
    // next space. In "ENEMYSET.BIN: 37 of 120" that space is at 16, and 16 - 14 = 2 characters
    // give "37".
    const std::string changed = line.substr(14, line.find(' ', 14) - 14);
    EXPECT_EQ(line, "ENEMYSET.BIN: " + changed + " of " + std::to_string(records) +
                        " records changed -> " + image());
    // The spoiler must report the same changed count as the summary and the extent's capacity, not
    // the number of records in the longer file.
    EXPECT_NE(read_file_text(spoiler).find("== ENEMYSET.BIN: " + changed +
                                           " records changed; the table holds " +
                                           std::to_string(records) + " =="),
              std::string::npos);
}

// The undo journal of an interrupted job, as the next command finds it.
class Journal : public Sample_fixture {
  protected:
    // A journal that puts the original ENEMYSET.BIN extent back, over an image randomized since.
    krv_test::Bytes journal_for_original() {
        // Runs info to find the extent, so it has to be called before a journal lies beside the
        // image: that command would act on the journal itself.
        const Extent enemies =
            extents_from_info(run({"info", "--image", image()}).out).at("ENEMYSET.BIN");
        // The run gets an offset and its old bytes, and no file identity is set, so the journal
        // does not say which file it belongs to.
        Undo_journal journal;
        journal.image_size = original_image_.size();
        // Widened before multiplying: a 32-bit product would wrap from sector 1,826,092 on.
        const std::size_t offset = std::size_t{enemies.first_sector} * 2352;
        journal.runs.push_back(
            {offset,
             krv_test::Bytes(original_image_.begin() + static_cast<std::ptrdiff_t>(offset),
                             original_image_.begin() +
                                 static_cast<std::ptrdiff_t>(offset + enemies.sectors * 2352))});
        return encode_undo_journal(journal);
    }
    fs::path journal_path() const { return fs::path(image() + ".krv-undo"); }
};

TEST_F(Journal, complete_journal_is_played_back_by_the_next_command) {
    // Built first, but its bytes come from the original image in memory, so the later randomizing
    // does not affect them.
    const krv_test::Bytes journal = journal_for_original();
    ASSERT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", "2"}).status, 0);
    // Without a real change to the image, the comparison after playback would pass even if nothing
    // was put back.
    ASSERT_NE(krv_test::read_file_bytes(image_), original_image_);
    // Placed only after the randomize run, which would otherwise have found and handled it itself.
    krv_test::write_file_bytes(journal_path(), journal);

    // Even info, which otherwise only reads, restores the image before it does its own work, and
    // still exits with 0.
    const Cli_run result = run({"info", "--image", image()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "The last job on \"" + image() +
                              "\" was interrupted; the image was put back as it was before that "
                              "job.\n");
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
    EXPECT_FALSE(fs::exists(journal_path()));
    // Told once.
    EXPECT_EQ(run({"info", "--image", image()}).err, "");
}

TEST_F(Journal, incomplete_journal_is_deleted_silently) {
    krv_test::Bytes journal = journal_for_original();
    // Half of a valid encoding: it begins like a journal but ends too early to be complete.
    journal.resize(journal.size() / 2);
    krv_test::write_file_bytes(journal_path(), journal);
    const Cli_run result = run({"randomize", "--image", image(), "--data", data(), "--seed", "2"});
    EXPECT_EQ(result.status, 0);
    // The removal is not reported, and the job runs as if no journal had been there.
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(journal_path()));
}

TEST_F(Journal, journal_of_another_size_is_left_alone) {
    krv_test::Bytes journal = journal_for_original();
    // The dereference relies on the encoding being complete, as the helper has just produced it.
    Undo_journal other = *decode_undo_journal(journal);
    // One sector more than the image has. Encoding it again gives a well-formed journal whose only
    // mismatch is the size, so this is told apart from a damaged one.
    other.image_size += 2352;
    krv_test::write_file_bytes(journal_path(), encode_undo_journal(other));
    for (const char* command : {"info", "export", "import", "randomize"}) {
        std::vector<std::string> arguments{command, "--image", image()};
        // Info is run with the image alone; the other three commands also get a data folder.
        if (std::string(command) != "info") {
            arguments.insert(arguments.end(), {"--data", data()});
        }
        const Cli_run result = run(arguments);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "The undo journal \"" + journal_path().string() +
                                  "\" does not match \"" + image() +
                                  "\"; the image was not changed.\n");
    }
    // A refused journal must survive all four commands, since it may be the only copy of another
    // image's old bytes.
    EXPECT_TRUE(fs::exists(journal_path()));
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
}

TEST_F(Journal, read_only_image_with_a_journal_asks_to_be_made_writable) {
    if (running_as_root()) {
        GTEST_SKIP() << "file rights do not bind root";
    }
    // Written while the image is still writable, because the helper runs info on it first.
    krv_test::write_file_bytes(journal_path(), journal_for_original());
    // Only the image loses its write permission. Reading it would be enough for info itself; it is
    // the pending restore that needs to write.
    fs::permissions(image_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Cli_run result = run({"info", "--image", image()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "The last job on \"" + image() +
                              "\" was interrupted; make the image writable so that it can be put "
                              "back.\n");
    // Kept so that a later command can still restore the image once it is writable.
    EXPECT_TRUE(fs::exists(journal_path()));
}

TEST_F(Journal, finished_jobs_leave_no_journal_and_sound_sectors) {
    ASSERT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", "6"}).status, 0);
    EXPECT_FALSE(fs::exists(journal_path()));
    // The check returns a list of problems, and comparing it with an empty list makes a failure
    // print them. Changed records need their sectors' check codes renewed, which a comparison of
    // contents would not show.
    EXPECT_EQ(ecma130::check_image(krv_test::read_file_bytes(image_)), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
