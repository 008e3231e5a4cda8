// The in-place output: runs written under the undo journal, and a failure that leaves the image
// as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "image/data_models.h"
#include "image/disc_file_on_disk.h"
#include "image/image_session.h"
#include "image/in_place_sink.h"
#include "image/model_patch.h"
#include "image/undo_journal.h"
#include "raw_fixture.h"
#include "support/memory_disc.h"
#include "support/test_image.h"

namespace {

using krv_test::Bytes;
using krv_test::error_of;
using krv_test::Temp_folder;

constexpr std::size_t raw_size = raw_sector::size;

// A run over whole sectors of image with every user byte replaced by fill, as a job makes it
// (changed sectors get fresh codes).
Raw_run run_over(const Bytes& image, std::size_t first_sector, std::size_t sectors, uint8_t fill) {
    const Bytes user(sectors * raw_sector::user_size, fill);
    return Sector::instance()->patch_sectors(Memory_disc(image), first_sector * raw_size,
                                             static_cast<uint16_t>(sectors), user.data(),
                                             user.size(), "disc.bin");
}

class In_place_sink_test : public testing::Test {
  protected:
    void SetUp() override {
        original = raw_fixture::make_image(40);
        krv_test::write_file_bytes(path(), original);
        patch.disc_size = original.size();
        patch.runs = {run_over(original, 3, 2, 0x11), run_over(original, 30, 4, 0x22)};
    }
    std::filesystem::path path() const { return folder / "disc.bin"; }
    std::filesystem::path journal() const { return undo_journal_path(path().string()); }
    Bytes image() const { return krv_test::read_file_bytes(path()); }

    Temp_folder folder;
    Bytes original;
    Disc_patch patch;
};

TEST_F(In_place_sink_test, writes_every_run_and_leaves_no_journal) {
    Disc_file_on_disk disc(path().string(), Open_mode::read_write);
    In_place_sink(disc, "picked.cue").apply(patch);

    Bytes expected = original;
    for (const Raw_run& run : patch.runs) {
        std::copy(run.after.begin(), run.after.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(run.offset));
    }
    EXPECT_EQ(image(), expected);
    EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST_F(In_place_sink_test, an_image_that_cannot_be_written_stays_and_names_the_pick) {
    Disc_file_on_disk disc(path().string(), Open_mode::read);
    EXPECT_EQ(error_of([&] { In_place_sink(disc, "picked.cue").apply(patch); }),
              "Cannot write the image: picked.cue");
    EXPECT_EQ(image(), original);
    // Nothing could be put back through a read-only handle either, so the journal stays for
    // the next command; it holds the bytes the image still has.
    EXPECT_FALSE(play_back_undo_journal(path().string()) == std::nullopt);
    EXPECT_EQ(image(), original);
    EXPECT_FALSE(std::filesystem::exists(journal()));
}

// The first run is written, the second fails (the file size limit lies between them): the
// first is put back before the error is told.
TEST_F(In_place_sink_test, a_failure_part_way_puts_the_written_runs_back) {
    Disc_file_on_disk disc(path().string(), Open_mode::read_write);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 20 * raw_size;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = error_of([&] { In_place_sink(disc, "picked.bin").apply(patch); });
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(error, "Cannot write the image: picked.bin");
    EXPECT_EQ(image(), original);
}

TEST_F(In_place_sink_test, something_in_the_journals_way_stops_before_the_image) {
    std::filesystem::create_directory(journal());
    Disc_file_on_disk disc(path().string(), Open_mode::read_write);
    EXPECT_EQ(error_of([&] { In_place_sink(disc, "picked.bin").apply(patch); }),
              "The file \"" + journal().string() +
                  "\" is in the way of the undo journal of \"picked.bin\"; move it away.");
    EXPECT_TRUE(std::filesystem::is_directory(journal()));
    EXPECT_EQ(image(), original);
}

// A job that changes nothing writes nothing: through a read-only handle any write would fail.
TEST_F(In_place_sink_test, an_empty_patch_touches_nothing) {
    Disc_file_on_disk disc(path().string(), Open_mode::read);
    Disc_patch empty;
    empty.disc_size = original.size();
    EXPECT_NO_THROW(In_place_sink(disc, "picked.bin").apply(empty));
    EXPECT_EQ(image(), original);
}

// A file put at the journal's name while the job ran (after its start found none) is someone
// else's: the job fails with nothing written and the file as it was.
TEST(In_place_sink, never_overwrites_a_file_put_at_the_journals_name_during_the_job) {
    namespace fs = std::filesystem;
    Temp_folder folder;
    const fs::path image = krv_test::make_sample_image(fs::canonical(folder.path()));
    const Bytes before = krv_test::read_file_bytes(image);
    Image_session session(image.string(), Image_access::read_write);
    const File_table table = load_file_table(session.disc(), session.source());
    Enemy_set_model enemies;
    enemies.read_from_image(session.disc(), table);
    enemies.buffer[0] ^= 0xFF;
    const Disc_patch patch = patch_from_models(session.disc(), {&enemies}, table);

    const fs::path journal = image.string() + ".krv-undo";
    const std::string notes = "Seed: 12\n";
    krv_test::write_file_bytes(journal, Bytes(notes.begin(), notes.end()));
    In_place_sink sink(session.in_place_disc(), image.string());
    EXPECT_EQ(error_of([&] { sink.apply(patch); }),
              "The file \"" + journal.string() + "\" is in the way of the undo journal of \"" +
                  image.string() + "\"; move it away.");
    EXPECT_EQ(krv_test::read_file_text(journal), notes);
    EXPECT_EQ(krv_test::read_file_bytes(image), before);
}

}  // namespace
