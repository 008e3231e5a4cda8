// The undo journal as the real krvrand meets it: hand-made and stale journals are refused with
// nothing written, a file at the journal's name that is no journal is never deleted, and the
// messages name the path as the user gave it, with its control characters escaped.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "e2e/krvrand_runner.h"
#include "image/undo_journal.h"
#include "platform/file_identity.h"
#include "support/sanitizer_build.h"

namespace e2e {
namespace {

using krv_test::Bytes;

// Runs the real program beside journals planted next to a sample image, and checks its exit
// status, its messages and the bytes left on disk. The fixture finds one file's extent and makes
// randomized images; the tests build a journal from these, encode it, write it at the image's path
// plus .krv-undo and start a command. A refused journal must leave image and journal as they were,
// while a matching one is played back and deleted. The last test uses no journal and puts control
// characters into paths instead.
constexpr std::size_t sector = 2352;

// There is no bounds check: offset + length must not pass the end of bytes, or the iterators are
// invalid.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// The image a job leaves when cut while writing run: image with the run's new bytes up to cut
// (bytes into the run) and its old bytes after.
Bytes cut_in_run(Bytes image, const Raw_run& run, std::size_t cut) {
    const auto at = image.begin() + static_cast<std::ptrdiff_t>(run.offset);
    std::copy(run.after.begin(), run.after.begin() + static_cast<std::ptrdiff_t>(cut), at);
    std::copy(run.before.begin() + static_cast<std::ptrdiff_t>(cut), run.before.end(),
              at + static_cast<std::ptrdiff_t>(cut));
    return image;
}

// What a command tells on standard error before its own lines when it found the last job on
// image cut (and put the image back), or finished but not closed.
std::string put_back_notice(const std::string& image) {
    return "The last job on \"" + image +
           "\" was interrupted; the image was put back as it was before that job.\n";
}
std::string not_closed_notice(const std::string& image) {
    return "The last job on \"" + image +
           "\" finished writing but was not closed; the image holds its result.\n";
}

class Undo_journal_e2e : public Sample_fixture {
  protected:
    fs::path journal_path() const { return fs::path(image() + ".krv-undo"); }

    std::string stale_message() const {
        return "The undo journal \"" + journal_path().string() + "\" does not match \"" + image() +
               "\"; the image was not changed.\n";
    }

    // The ENEMYSET.BIN extent: offset and length in the image.
    std::pair<std::size_t, std::size_t> enemies() {
        // The program itself is asked where the file lies, so call this while no journal waits
        // beside the image: info would act on the journal first.
        const Extent extent =
            extents_from_info(run({"info", "--image", image()}).out).at("ENEMYSET.BIN");
        // Sectors become bytes: an extent of 3 sectors from sector 100 gives offset 235200 and
        // length 7056.
        return {std::size_t{extent.first_sector} * sector, std::size_t{extent.sectors} * sector};
    }

    // The result is dereferenced unchecked, so the file must exist by now.
    File_identity identity_of(const fs::path& file) const { return *file_identity(file); }

    Bytes randomized(const std::string& seed) {
        // EXPECT rather than ASSERT, since googletest's ASSERT macros can't stand in a function
        // that returns a value. The job changes image_ itself, so the next seed starts from this
        // result unless the image is restored.
        EXPECT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", seed}).status,
                  0);
        return krv_test::read_file_bytes(image_);
    }
};

// A journal in the layout check, of runs each given its old and new bytes.
Undo_journal journal_in(Undo_check check, uint64_t size, std::optional<File_identity> identity,
                        const std::vector<Raw_run>& runs) {
    Undo_journal journal = undo_journal_for(size, identity.value_or(File_identity{}), runs);
    journal.identity = identity;
    journal.check = check;
    return journal;
}

// The image holds the result of seed 2; each journal claims something of it, in the current
// layout and the one before.
TEST_F(Undo_journal_e2e, a_journal_is_played_back_kept_or_closed_by_what_the_image_holds) {
    const auto [offset, length] = enemies();
    const Bytes seed_5 = randomized("5");
    const fs::path other = root_ / "other.bin";
    fs::copy_file(image_, other);
    krv_test::write_file_bytes(image_, original_image_);
    const Bytes seed_2 = randomized("2");
    const Bytes old_enemies = slice(original_image_, offset, length);
    const Bytes new_enemies = slice(seed_2, offset, length);
    Bytes other_new = new_enemies;
    other_new[length / 2] ^= 0x1;
    // The job cut in the middle of its run, at a block boundary inside a sector: old after it.
    const std::size_t cut = (offset + sector + 1000) / 512 * 512 - offset;
    const Bytes cut_image = cut_in_run(seed_2, {offset, old_enemies, new_enemies}, cut);
    const File_identity image_identity = identity_of(image_);
    const uint64_t size = seed_2.size();
    const Bytes far(sector, 0);

    enum class Outcome { stale, put_back, closed };
    const struct {
        const char* name;
        std::optional<File_identity> identity;
        std::vector<Raw_run> runs;
        Bytes image;
        Outcome per_block;
        Outcome whole_run;
    } cases[] = {
        {"a run past the end",
         image_identity,
         {{offset, old_enemies, new_enemies}, {uint64_t{1} << 40, far, far}},
         seed_2,
         Outcome::stale,
         Outcome::stale},
        {"a run at offset 0",
         image_identity,
         {{0, Bytes(sector, 0x33), far}},
         seed_2,
         Outcome::stale,
         Outcome::stale},
        {"other new bytes",
         image_identity,
         {{offset, old_enemies, other_new}},
         seed_2,
         Outcome::stale,
         Outcome::stale},
        {"another image of the same size",
         identity_of(other),
         {{offset, old_enemies, slice(seed_5, offset, length)}},
         seed_2,
         Outcome::stale,
         Outcome::stale},
        {"an earliest journal with a run past the end",
         std::nullopt,
         {{uint64_t{1} << 40, far, far}},
         seed_2,
         Outcome::stale,
         Outcome::stale},
        // The journal of the job that wrote seed 2, cut before it could delete it: the image
        // keeps that job's result.
        {"the journal of the last job",
         image_identity,
         {{offset, old_enemies, new_enemies}},
         seed_2,
         Outcome::closed,
         Outcome::closed},
        {"the journal of the last job cut inside a sector",
         image_identity,
         {{offset, old_enemies, new_enemies}},
         cut_image,
         Outcome::put_back,
         Outcome::stale},
    };
    const std::string put_back = put_back_notice(image());
    const std::string closed = not_closed_notice(image());
    for (const Undo_check check : {Undo_check::per_block, Undo_check::whole_run}) {
        for (const auto& c : cases) {
            const std::string name =
                std::string(c.name) + (check == Undo_check::whole_run ? " (KRVUNDO2)" : "");
            krv_test::write_file_bytes(image_, c.image);
            const Bytes journal = encode_undo_journal(journal_in(check, size, c.identity, c.runs));
            krv_test::write_file_bytes(journal_path(), journal);
            const Cli_run result = run({"info", "--image", image()});
            const Outcome expected = check == Undo_check::per_block ? c.per_block : c.whole_run;
            if (expected != Outcome::stale) {
                EXPECT_EQ(result.status, 0) << name;
                EXPECT_EQ(result.err, expected == Outcome::put_back ? put_back : closed) << name;
                EXPECT_EQ(krv_test::read_file_bytes(image_),
                          expected == Outcome::put_back ? original_image_ : c.image)
                    << name;
                EXPECT_FALSE(fs::exists(journal_path())) << name;
                continue;
            }
            EXPECT_EQ(result.status, 1) << name;
            EXPECT_EQ(result.err, stale_message()) << name;
            EXPECT_EQ(result.out, "") << name;
            EXPECT_EQ(fs::file_size(image_), size) << name;
            EXPECT_EQ(krv_test::read_file_bytes(image_), c.image) << name;
            EXPECT_EQ(krv_test::read_file_bytes(journal_path()), journal) << name;
            // A job refuses the image the same way, before it writes anything.
            const Cli_run job = run({"randomize", "--image", image(), "--data", data()});
            EXPECT_EQ(job.err, stale_message()) << name;
            EXPECT_EQ(krv_test::read_file_bytes(image_), c.image) << name;
            fs::remove(journal_path());
        }
    }
}

// A job through a hard link in another folder left its journal there when the power went; a
// later job through the real name wrote the same result. The journal found through the link
// afterwards closes that job: it does not undo the later one.
TEST_F(Undo_journal_e2e, a_journal_left_through_a_link_never_undoes_a_later_job) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path link = elsewhere / "link.bin";
    fs::create_hard_link(image_, link);
    const auto [offset, length] = enemies();
    ASSERT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", "9"}).status, 0);
    const Bytes result = krv_test::read_file_bytes(image_);
    const fs::path left = fs::path(link.string() + ".krv-undo");
    krv_test::write_file_bytes(
        left, encode_undo_journal(undo_journal_for(result.size(), identity_of(image_),
                                                   {{offset, slice(original_image_, offset, length),
                                                     slice(result, offset, length)}})));

    const Cli_run info = run({"info", "--image", link.string()});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, not_closed_notice(link.string()));
    EXPECT_EQ(krv_test::read_file_bytes(image_), result);
    EXPECT_FALSE(fs::exists(left));
}

// A file at the journal's name larger than memory: judged by its first bytes, as a process
// with a few hundred megabytes of address space shows.
TEST_F(Undo_journal_e2e, a_huge_file_at_the_journals_name_gets_its_message_in_little_memory) {
    if (krv_test::address_sanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
    }
    const std::string in_the_way = "The file \"" + journal_path().string() +
                                   "\" is in the way of the undo journal of \"" + image() +
                                   "\"; move it away.\n";
    for (const bool journal_header : {true, false}) {
        krv_test::write_file_bytes(
            journal_path(), journal_header ? encode_undo_journal(undo_journal_for(
                                                 original_image_.size(), identity_of(image_), {}))
                                           : Bytes{'n', 'o', 't', 'e', 's'});
        fs::resize_file(journal_path(), uint64_t{40} << 30);
        const std::string line = "ulimit -v 400000 && " +
                                 krv_test::shell_quote(krvrand_path().string()) + " info --image " +
                                 krv_test::shell_quote(image()) + " >/dev/null 2>" +
                                 krv_test::shell_quote((root_ / "err.txt").string());
        EXPECT_EQ(krv_test::run_command(line), 1) << journal_header;
        EXPECT_EQ(read_file_text(root_ / "err.txt"), journal_header ? stale_message() : in_the_way);
        EXPECT_EQ(fs::file_size(journal_path()), uint64_t{40} << 30);
        fs::remove(journal_path());
    }
}

TEST_F(Undo_journal_e2e, a_file_at_the_journals_name_that_is_no_journal_is_never_deleted) {
    const std::string log = "Seed: 12\nChecksum: 0A1B2C3D\n";
    krv_test::write_file_bytes(journal_path(), Bytes(log.begin(), log.end()));
    const std::string message = "The file \"" + journal_path().string() +
                                "\" is in the way of the undo journal of \"" + image() +
                                "\"; move it away.\n";
    for (const char* command : {"info", "export", "randomize"}) {
        std::vector<std::string> arguments{command, "--image", image()};
        if (std::string(command) != "info") {
            // info takes no --data, while the other two commands are given it.
            arguments.insert(arguments.end(), {"--data", data()});
        }
        const Cli_run result = run(arguments);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, message) << command;
        EXPECT_EQ(read_file_text(journal_path()), log) << command;
    }
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
}

// The user picked the cue sheet: the messages name it, not the track it leads to.
TEST_F(Undo_journal_e2e, messages_name_the_cue_sheet_the_user_gave) {
    const fs::path folder = root_ / "cue";
    const fs::path bin = folder / "Korvane.bin";
    fs::create_directory(folder);
    krv_test::run_sample_tool({bin.string(), "--cue"});
    const std::string cue = (folder / "Korvane.cue").string();
    const Bytes original = krv_test::read_file_bytes(bin);
    const auto [offset, length] = enemies();
    const fs::path journal = fs::path(bin.string() + ".krv-undo");

    ASSERT_EQ(run({"randomize", "--image", cue, "--data", data(), "--seed", "3"}).status, 0);
    const Bytes now = krv_test::read_file_bytes(bin);
    const Raw_run written{offset, slice(original, offset, length), slice(now, offset, length)};
    const Undo_journal undo = undo_journal_for(now.size(), *file_identity(bin), {written});
    krv_test::write_file_bytes(journal, encode_undo_journal(undo));
    // Cut after its first sector: the rest of the run still old.
    krv_test::write_file_bytes(bin, cut_in_run(now, written, sector));

    // A job still at work on it: its lock on the track.
    const int held = ::open(bin.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (const char* command : {"info", "randomize"}) {
        std::vector<std::string> arguments{command, "--image", cue};
        if (std::string(command) != "info") {
            arguments.insert(arguments.end(), {"--data", data()});
        }
        const Cli_run busy = run(arguments);
        EXPECT_EQ(busy.status, 1) << command;
        EXPECT_EQ(busy.err, "The image \"" + cue + "\" is in use by another job.\n") << command;
    }
    ::close(held);

    const Cli_run result = run({"info", "--image", cue});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, put_back_notice(cue));
    EXPECT_EQ(krv_test::read_file_bytes(bin), original);
}

TEST_F(Undo_journal_e2e, a_name_can_never_forge_a_line_of_output) {
    const std::string forged = "The file has been imported Successfully";
    const std::string missing = (root_ / ("missing\n" + forged + "\t.bin")).string();
    const Cli_run result = run({"import", "--image", missing, "--data", data()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find("missing\\n" + forged + "\\t.bin"), std::string::npos) << result.err;

    // The summary names the folder written the same way.
    const fs::path folder = root_ / ("out\n" + forged);
    fs::create_directory(folder);
    const Cli_run exported = run({"export", "--image", image(), "--data", folder.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const auto lines = lines_of(exported.out);
    ASSERT_EQ(lines.size(), 5u) << exported.out;
    for (const auto& line : lines) {
        EXPECT_NE(line.find("out\\n" + forged + "/"), std::string::npos) << line;
    }

    // A folder the export makes, a new image and a patch are named the same way.
    const std::string root = root_.path().string();
    const fs::path made = root_ / ("made\n" + forged);
    const Cli_run created = run({"export", "--image", image(), "--data", made.string()});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(lines_of(created.out).front(), "Created the folder " + root + "/made\\n" + forged);
    const struct {
        const char* option;
        std::string path;
        std::string told;
    } outputs[] = {
        {"--output", root + "/new\n" + forged + ".bin",
         "New image: " + root + "/new\\n" + forged + ".bin"},
        {"--ppf", root + "/patch\x1b]0;t\x07.ppf", "Patch: " + root + "/patch\\x1B]0;t\\x07.ppf"},
    };
    for (const auto& output : outputs) {
        const Cli_run job = run(
            {"randomize", "--image", image(), output.option, output.path, "--log", "/dev/null"});
        ASSERT_EQ(job.status, 0) << job.err;
        const auto job_lines = lines_of(job.out);
        EXPECT_NE(std::find(job_lines.begin(), job_lines.end(), output.told), job_lines.end())
            << job.out;
    }
}

// The image of an interrupted job (seed 3 written half-way, the journal of the clean bytes
// beside it) is put back once by whatever command comes next, which tells it on standard error
// before its own lines; a command that then fails tells both.
TEST_F(Undo_journal_e2e, every_command_puts_an_interrupted_job_back_once_and_says_so) {
    const std::string notice = put_back_notice(image());
    const auto [offset, length] = enemies();
    const std::string missing = (root_ / "no data").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string after_notice;  // standard error after the notice
    } cases[] = {
        {"info", {"info", "--image", image()}, 0, ""},
        {"export", {"export", "--image", image(), "--data", (root_ / "out").string()}, 0, ""},
        {"patch", {"randomize", "--image", image(), "--ppf", (root_ / "p.ppf").string()}, 0, ""},
        {"in place, failing",
         {"randomize", "--image", image(), "--data", missing},
         1,
         "Cannot open the file: " + (fs::path(missing) / "WAZADATA.BIN").string() +
             "\nExport the data files from the clean image first (krvrand export), or use "
             "--output or --ppf, which need no folder.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes now = randomized("3");
        const Raw_run written{offset, slice(original_image_, offset, length),
                              slice(now, offset, length)};
        // Cut half-way, where a disk cuts writes (a 512-byte block of the file): the run new up
        // to there, the rest as it was.
        const std::size_t cut_at = (offset + length / 2) / 512 * 512;
        krv_test::write_file_bytes(image_, cut_in_run(original_image_, written, cut_at - offset));
        const std::vector<Raw_run> runs{written};
        krv_test::write_file_bytes(journal_path(), encode_undo_journal(undo_journal_for(
                                                       now.size(), identity_of(image_), runs)));

        const Cli_run result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, notice + c.after_notice);
        EXPECT_FALSE(fs::exists(journal_path()));
        EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
    }
}

}  // namespace
}  // namespace e2e
