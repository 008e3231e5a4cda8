// The undo journal as the real krvrand meets it: hand-made and stale journals are refused with
// nothing written, a file at the journal's name that is no journal is never deleted, and the
// messages name the path as the user gave it, with its control characters escaped.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "e2e/krvrand_runner.h"
#include "image/undo_journal.h"
#include "platform/file_identity.h"

namespace e2e {
namespace {

using krv_test::Bytes;

constexpr std::size_t sector = 2352;

Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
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
        const Extent extent =
            extents_from_info(run({"info", "--image", image()}).out).at("ENEMYSET.BIN");
        return {std::size_t{extent.first_sector} * sector, std::size_t{extent.sectors} * sector};
    }

    File_identity identity_of(const fs::path& file) const { return *file_identity(file); }

    Bytes randomized(const std::string& seed) {
        EXPECT_EQ(run({"randomize", "--image", image(), "--data", data(), "--seed", seed}).status,
                  0);
        return krv_test::read_file_bytes(image_);
    }
};

// The image holds the result of seed 2; each journal claims something else.
TEST_F(Undo_journal_e2e, a_hand_made_or_stale_journal_changes_nothing) {
    const auto [offset, length] = enemies();
    const Bytes seed_5 = randomized("5");
    const fs::path other = root_ / "other.bin";
    fs::copy_file(image_, other);
    krv_test::write_file_bytes(image_, original_image_);
    const Bytes seed_2 = randomized("2");
    const Bytes old_enemies = slice(original_image_, offset, length);
    const uint32_t crc_now = undo_crc(slice(seed_2, offset, length));
    const File_identity image_identity = identity_of(image_);
    const uint64_t size = seed_2.size();

    const struct {
        const char* name;
        Undo_journal journal;
        bool played_back;
    } cases[] = {
        {"a run past the end",
         {size,
          image_identity,
          {{offset, old_enemies, crc_now}, {uint64_t{1} << 40, Bytes(sector, 0), 0}}},
         false},
        {"a run at offset 0", {size, image_identity, {{0, Bytes(sector, 0x33), crc_now}}}, false},
        {"other new bytes", {size, image_identity, {{offset, old_enemies, crc_now ^ 0x1}}}, false},
        {"another image of the same size",
         {size,
          identity_of(other),
          {{offset, old_enemies, undo_crc(slice(seed_5, offset, length))}}},
         false},
        {"an earlier journal with a run past the end",
         {size, std::nullopt, {{uint64_t{1} << 40, Bytes(sector, 0), 0}}},
         false},
        // The journal of the job that wrote seed 2, cut before it could delete it.
        {"the journal of the last job",
         {size, image_identity, {{offset, old_enemies, crc_now}}},
         true},
    };
    for (const auto& c : cases) {
        krv_test::write_file_bytes(image_, seed_2);
        const Bytes journal = encode_undo_journal(c.journal);
        krv_test::write_file_bytes(journal_path(), journal);
        const Cli_run result = run({"info", "--image", image()});
        if (c.played_back) {
            EXPECT_EQ(result.status, 0) << c.name;
            EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_) << c.name;
            EXPECT_FALSE(fs::exists(journal_path())) << c.name;
            continue;
        }
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err, stale_message()) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(fs::file_size(image_), size) << c.name;
        EXPECT_EQ(krv_test::read_file_bytes(image_), seed_2) << c.name;
        EXPECT_EQ(krv_test::read_file_bytes(journal_path()), journal) << c.name;
        // A job refuses the image the same way, before it writes anything.
        const Cli_run job = run({"randomize", "--image", image(), "--data", data()});
        EXPECT_EQ(job.err, stale_message()) << c.name;
        EXPECT_EQ(krv_test::read_file_bytes(image_), seed_2) << c.name;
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
    const Undo_journal undo{
        now.size(),
        *file_identity(bin),
        {{offset, slice(original, offset, length), undo_crc(slice(now, offset, length))}}};
    krv_test::write_file_bytes(journal, encode_undo_journal(undo));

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
    EXPECT_EQ(result.err, "The last job on \"" + cue +
                              "\" was interrupted; the image was put back as it was before that "
                              "job.\n");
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
}

// The image of an interrupted job (seed 3 written, the journal of the clean bytes beside it)
// is put back once by whatever command comes next, which tells it on standard error before
// its own lines; a command that then fails tells both.
TEST_F(Undo_journal_e2e, every_command_puts_an_interrupted_job_back_once_and_says_so) {
    const std::string notice = "The last job on \"" + image() +
                               "\" was interrupted; the image was put back as it was before "
                               "that job.\n";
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
        const Undo_journal undo{now.size(),
                                identity_of(image_),
                                {{offset, slice(original_image_, offset, length),
                                  undo_crc(slice(now, offset, length))}}};
        krv_test::write_file_bytes(journal_path(), encode_undo_journal(undo));

        const Cli_run result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, notice + c.after_notice);
        EXPECT_FALSE(fs::exists(journal_path()));
        EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
    }
}

}  // namespace
}  // namespace e2e
