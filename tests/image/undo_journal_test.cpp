// The undo journal: its own format (what is whole reads back, what was cut is no journal), which
// image it belongs to, and when it may be played back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/undo_journal.h"
#include "platform/files.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::error_of;
using krv_test::Temp_folder;

constexpr std::size_t sector = 2352;

Undo_journal two_runs() {
    Undo_journal journal;
    journal.image_size = 851088;
    journal.identity = File_identity{0x801, 123456789012};
    journal.runs.push_back({sector * 300, std::vector<uint8_t>(sector, 0xA5), 0x12345678});
    journal.runs.push_back({sector * 310, std::vector<uint8_t>(2 * sector, 0x5A), 0x9ABCDEF0});
    return journal;
}

TEST(Undo_journal, reads_back_what_it_wrote_in_either_layout) {
    for (const bool earlier : {false, true}) {
        Undo_journal written = two_runs();
        if (earlier) {
            written.identity.reset();
            for (auto& run : written.runs) {
                run.new_crc = 0;
            }
        }
        const std::vector<uint8_t> bytes = encode_undo_journal(written);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), earlier ? "KRVUNDO1" : "KRVUNDO2");
        const auto journal = decode_undo_journal(bytes);
        ASSERT_TRUE(journal) << earlier;
        EXPECT_EQ(journal->image_size, 851088u);
        EXPECT_EQ(journal->identity, written.identity);
        ASSERT_EQ(journal->runs.size(), 2u);
        EXPECT_EQ(journal->runs[1].offset, sector * 310);
        EXPECT_EQ(journal->runs[1].bytes, written.runs[1].bytes);
        EXPECT_EQ(journal->runs[1].new_crc, written.runs[1].new_crc);
    }
}

TEST(Undo_journal, a_cut_or_damaged_journal_is_none) {
    for (const bool earlier : {false, true}) {
        Undo_journal written = two_runs();
        if (earlier) {
            written.identity.reset();
        }
        const std::vector<uint8_t> whole = encode_undo_journal(written);
        for (std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{24}, std::size_t{40},
                                 whole.size() / 2, whole.size() - 1}) {
            EXPECT_FALSE(decode_undo_journal(std::span(whole).first(size))) << size;
        }
        std::vector<uint8_t> flipped = whole;
        flipped[100] ^= 1;
        EXPECT_FALSE(decode_undo_journal(flipped));
        std::vector<uint8_t> longer = whole;
        longer.push_back(0);
        EXPECT_FALSE(decode_undo_journal(longer));
    }
}

TEST(Undo_journal, lies_beside_the_real_path_of_the_image) {
    EXPECT_EQ(undo_journal_path("/games/Korvane (Disc 1).bin").string(),
              "/games/Korvane (Disc 1).bin.krv-undo");
    Temp_folder folder;
    krv_test::write_file_bytes(folder / "real.bin", {1});
    fs::create_directory(folder / "links");
    fs::create_symlink("../real.bin", folder / "links" / "link.bin");
    fs::create_symlink(folder / "links", folder / "folder-link");
    const fs::path expected = fs::canonical(folder.path()) / "real.bin.krv-undo";
    for (const fs::path& name : {folder / "real.bin", folder / "links" / "link.bin",
                                 folder / "folder-link" / "link.bin"}) {
        EXPECT_EQ(undo_journal_path(name.string()), expected) << name;
    }
}

// An image file of ten sectors, its journal's runs and what the image holds now.
class Journal_fit : public ::testing::Test {
  protected:
    static constexpr uint64_t image_size = 10 * sector;

    void SetUp() override {
        krv_test::write_file_bytes(image_, std::vector<uint8_t>(image_size, 0x11));
        handle_ = open_existing(image_, Open_mode::read_write);
        ASSERT_TRUE(handle_.is_open());
    }

    void hold(uint64_t offset, const std::vector<uint8_t>& bytes) const {
        ASSERT_TRUE(handle_.write_at(offset, bytes));
    }

    Temp_folder folder_;
    fs::path image_ = fs::canonical(folder_.path()) / "game.bin";
    File_handle handle_;
};

const std::vector<uint8_t> old_bytes(sector, 0x0D);
const std::vector<uint8_t> new_bytes(sector, 0x4E);
const std::vector<uint8_t> other_bytes(sector, 0x11);

TEST_F(Journal_fit, only_runs_inside_holding_their_old_or_new_bytes_are_played_back) {
    const uint32_t new_crc = undo_crc(new_bytes);
    const Undo_run first{3 * sector, old_bytes, new_crc};
    const Undo_run second{5 * sector, old_bytes, new_crc};
    const struct {
        const char* name;
        std::vector<Undo_run> runs;
        std::vector<uint8_t> now_first;
        std::vector<uint8_t> now_second;
        bool fits;
    } cases[] = {
        {"nothing written yet", {first, second}, old_bytes, old_bytes, true},
        {"all written", {first, second}, new_bytes, new_bytes, true},
        {"cut between the runs", {first, second}, new_bytes, old_bytes, true},
        {"written over since", {first, second}, new_bytes, other_bytes, false},
        {"other new bytes",
         {first, {5 * sector, old_bytes, new_crc ^ 1}},
         old_bytes,
         new_bytes,
         false},
        {"run at offset 0", {first, {0, old_bytes, new_crc}}, old_bytes, old_bytes, false},
        {"run past the end",
         {first, {uint64_t{1} << 40, old_bytes, new_crc}},
         old_bytes,
         old_bytes,
         false},
        {"run across the end",
         {first, {image_size - sector / 2, old_bytes, new_crc}},
         old_bytes,
         old_bytes,
         false},
    };
    for (const auto& c : cases) {
        hold(3 * sector, c.now_first);
        hold(5 * sector, c.now_second);
        const Undo_journal journal{image_size, File_identity{}, c.runs};
        EXPECT_EQ(journal_fits_image(journal, handle_), c.fits) << c.name;
    }
}

TEST_F(Journal_fit, the_earlier_layout_needs_its_size_and_runs_inside) {
    hold(3 * sector, other_bytes);
    const struct {
        const char* name;
        uint64_t size;
        uint64_t offset;
        bool fits;
    } cases[] = {
        {"inside", image_size, 3 * sector, true},
        {"another size", image_size + sector, 3 * sector, false},
        {"past the end", image_size, uint64_t{1} << 40, false},
        {"across the end", image_size, image_size - 1, false},
    };
    for (const auto& c : cases) {
        const Undo_journal journal{c.size, std::nullopt, {{c.offset, old_bytes, 0}}};
        EXPECT_EQ(journal_fits_image(journal, handle_), c.fits) << c.name;
    }
}

// Playback from the files beside an image, as the next command does it.
class Journal_playback : public Journal_fit {
  protected:
    // The journal of a job that was writing new_bytes over old_bytes at sector 3 of the image.
    std::vector<uint8_t> journal_of(const fs::path& image) const {
        Raw_run run{3 * sector, old_bytes, new_bytes};
        return encode_undo_journal(undo_journal_for(image_size, *file_identity(image), {run}));
    }

    std::vector<uint8_t> sector_3() const {
        std::vector<uint8_t> bytes(sector);
        EXPECT_TRUE(handle_.read_at(3 * sector, bytes));
        return bytes;
    }

    std::string put_back_notice() const {
        return "The last job on \"" + image_.string() +
               "\" was interrupted; the image was put back as it was before that job.";
    }
};

TEST_F(Journal_playback, a_journal_left_under_a_hard_link_name_is_found) {
    const fs::path link = folder_ / "copy.bin";
    fs::create_hard_link(image_, link);
    hold(3 * sector, new_bytes);
    krv_test::write_file_bytes(folder_ / "copy.bin.krv-undo", journal_of(image_));
    // A journal of another file under another name is not this image's.
    krv_test::write_file_bytes(folder_ / "other.bin", std::vector<uint8_t>(image_size, 0));
    krv_test::write_file_bytes(folder_ / "other.bin.krv-undo", journal_of(folder_ / "other.bin"));

    EXPECT_EQ(play_back_undo_journal(image_.string()), put_back_notice());
    EXPECT_EQ(sector_3(), old_bytes);
    EXPECT_FALSE(fs::exists(folder_ / "copy.bin.krv-undo"));
    EXPECT_TRUE(fs::exists(folder_ / "other.bin.krv-undo"));
    EXPECT_EQ(play_back_undo_journal(image_.string()), std::nullopt);
}

TEST_F(Journal_playback, what_is_at_the_journals_name_decides) {
    const fs::path journal = fs::path(image_.string() + ".krv-undo");
    const std::string log_text = "Seed: 12\nChecksum: 0A1B2C3D\n";
    const std::vector<uint8_t> whole = journal_of(image_);
    const std::string in_the_way = "The file \"" + journal.string() +
                                   "\" is in the way of the undo journal of \"" + image_.string() +
                                   "\"; move it away.";
    const std::string stale = "The undo journal \"" + journal.string() + "\" does not match \"" +
                              image_.string() + "\"; the image was not changed.";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> now;
        std::string error;  // empty: no error
        bool kept;
    } cases[] = {
        {"someone's log", {log_text.begin(), log_text.end()}, new_bytes, in_the_way, true},
        {"one byte of text", {'S'}, new_bytes, in_the_way, true},
        {"an empty file", {}, new_bytes, "", false},
        {"a journal cut in its magic", {'K', 'R', 'V', 'U'}, new_bytes, "", false},
        {"a journal cut later", {whole.begin(), whole.begin() + 60}, new_bytes, "", false},
        {"a stale journal", whole, other_bytes, stale, true},
        {"a whole journal", whole, new_bytes, "", false},
    };
    for (const auto& c : cases) {
        hold(3 * sector, c.now);
        krv_test::write_file_bytes(journal, c.bytes);
        EXPECT_EQ(error_of([&] { play_back_undo_journal(image_.string()); }),
                  c.error.empty() ? "no exception" : c.error)
            << c.name;
        EXPECT_EQ(fs::exists(journal), c.kept) << c.name;
        if (c.kept) {
            EXPECT_EQ(krv_test::read_file_bytes(journal), c.bytes) << c.name;
            EXPECT_EQ(sector_3(), c.now) << c.name;
        }
        fs::remove(journal);
    }
}

}  // namespace
