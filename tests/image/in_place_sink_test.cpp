// The in-place output: runs written under the undo journal, and a failure that leaves the image
// as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "image/disc_file_on_disk.h"
#include "image/in_place_sink.h"
#include "image/undo_journal.h"
#include "raw_fixture.h"
#include "support/test_image.h"

namespace {

using krv_test::Bytes;
using krv_test::error_of;
using krv_test::Temp_folder;

constexpr std::size_t raw_size = raw_sector::size;

// A run over whole sectors of image with every user byte replaced by fill.
Raw_run run_over(const Bytes& image, std::size_t first_sector, std::size_t sectors, uint8_t fill) {
    Raw_run run;
    run.offset = first_sector * raw_size;
    run.before.assign(image.begin() + static_cast<std::ptrdiff_t>(run.offset),
                      image.begin() + static_cast<std::ptrdiff_t>(run.offset + sectors * raw_size));
    run.after = run.before;
    for (std::size_t k = 0; k < sectors; ++k) {
        std::fill_n(run.after.begin() + static_cast<std::ptrdiff_t>(k * raw_size + 24), 2048, fill);
    }
    return run;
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

TEST_F(In_place_sink_test, a_journal_that_cannot_be_written_stops_before_the_image) {
    std::filesystem::create_directory(journal());  // in the journal's way
    Disc_file_on_disk disc(path().string(), Open_mode::read_write);
    EXPECT_EQ(error_of([&] { In_place_sink(disc, "picked.bin").apply(patch); }),
              "Cannot write the file: " + journal().string());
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

}  // namespace
