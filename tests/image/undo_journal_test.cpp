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

// Two runs of the journal in each layout, the second one not starting on a block boundary.
Undo_journal two_runs(Undo_check check) {
    const std::vector<Raw_run> runs = {
        {sector * 300, std::vector<uint8_t>(sector, 0xA5), std::vector<uint8_t>(sector, 0x5A)},
        {sector * 310 + 7, std::vector<uint8_t>(2 * sector, 0x5A),
         std::vector<uint8_t>(2 * sector, 0xC3)}};
    Undo_journal journal = undo_journal_for(851088, File_identity{0x801, 123456789012}, runs);
    journal.check = check;
    if (check == Undo_check::none) {
        journal.identity.reset();
    }
    return journal;
}

const struct {
    Undo_check check;
    const char* magic;
} layouts[] = {{Undo_check::per_block, "KRVUNDO3"},
               {Undo_check::whole_run, "KRVUNDO2"},
               {Undo_check::none, "KRVUNDO1"}};

TEST(Undo_journal, reads_back_what_it_wrote_in_every_layout) {
    for (const auto& layout : layouts) {
        const Undo_journal written = two_runs(layout.check);
        const std::vector<uint8_t> bytes = encode_undo_journal(written);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), layout.magic);
        const auto journal = decode_undo_journal(bytes);
        ASSERT_TRUE(journal) << layout.magic;
        EXPECT_EQ(journal->image_size, 851088u);
        EXPECT_EQ(journal->identity, written.identity);
        EXPECT_EQ(journal->check, layout.check);
        ASSERT_EQ(journal->runs.size(), 2u);
        EXPECT_EQ(journal->runs[1].offset, sector * 310 + 7);
        EXPECT_EQ(journal->runs[1].bytes, written.runs[1].bytes);
        if (layout.check == Undo_check::whole_run) {
            EXPECT_EQ(journal->runs[1].new_crc, undo_crc(std::vector<uint8_t>(2 * sector, 0xC3)));
        }
        if (layout.check == Undo_check::per_block) {
            EXPECT_EQ(journal->runs[1].new_block_crcs, written.runs[1].new_block_crcs);
        }
    }
}

TEST(Undo_journal, each_block_of_a_run_gets_the_crc_of_its_new_bytes) {
    // From byte 1000 for 1100 bytes: 24 bytes of block 1, blocks 2 and 3, 52 bytes of block 4.
    std::vector<uint8_t> after(1100);
    for (std::size_t i = 0; i < after.size(); ++i) {
        after[i] = static_cast<uint8_t>(i * 7);
    }
    const Undo_journal journal =
        undo_journal_for(4096, File_identity{}, {{1000, std::vector<uint8_t>(1100), after}});
    const auto piece = [&](std::size_t from, std::size_t length) {
        return undo_crc(std::span(after).subspan(from, length));
    };
    EXPECT_EQ(
        journal.runs[0].new_block_crcs,
        (std::vector<uint32_t>{piece(0, 24), piece(24, 512), piece(536, 512), piece(1048, 52)}));
    EXPECT_EQ(undo_block_count(1000, 1100), 4u);
    EXPECT_EQ(undo_block_count(1024, 512), 1u);
    EXPECT_EQ(undo_block_count(1023, 2), 2u);
}

TEST(Undo_journal, a_cut_or_damaged_journal_is_none) {
    for (const auto& layout : layouts) {
        const std::vector<uint8_t> whole = encode_undo_journal(two_runs(layout.check));
        for (std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{24}, std::size_t{40},
                                 whole.size() / 2, whole.size() - 1}) {
            EXPECT_FALSE(decode_undo_journal(std::span(whole).first(size))) << size;
        }
        std::vector<uint8_t> flipped = whole;
        flipped[100] ^= 1;
        EXPECT_FALSE(decode_undo_journal(flipped)) << layout.magic;
        std::vector<uint8_t> longer = whole;
        longer.push_back(0);
        EXPECT_FALSE(decode_undo_journal(longer)) << layout.magic;
        // Torn before its sync: the size reached the disk, the bytes from a block on did not.
        std::vector<uint8_t> torn = whole;
        std::fill(torn.begin() + 512, torn.end(), 0);
        EXPECT_FALSE(decode_undo_journal(torn)) << layout.magic;
    }
}

TEST(Undo_journal, lies_beside_the_real_path_of_the_image) {
    EXPECT_EQ(undo_journal_path("/games/Korvane (Disc 1).bin").string(),
              "/games/Korvane (Disc 1).bin.krv-undo");
    Temp_folder folder;
    krv_test::write_file_bytes(folder / "real.bin", {1});
    fs::create_directory(folder / "links");
    // The relative target is resolved from the folder that holds the link, so it leads from links
    // up to real.bin.
    fs::create_symlink("../real.bin", folder / "links" / "link.bin");
    fs::create_symlink(folder / "links", folder / "folder-link");
    // The temporary folder may itself lie behind a link, so the expected path is resolved as well.
    const fs::path expected = fs::canonical(folder.path()) / "real.bin.krv-undo";
    // The names cover a plain path, a linked file and a linked file reached through a linked
    // folder. All must give one journal path, or a journal left under one name would be missed
    // under another.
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
        // The filling is the same as in other_bytes, so a sector that no test has written holds
        // neither the old nor the new bytes.
        krv_test::write_file_bytes(image_, std::vector<uint8_t>(image_size, 0x11));
        handle_ = open_existing(image_, Open_mode::read_write);
        ASSERT_TRUE(handle_.is_open());
    }

    // A failed ASSERT here leaves only this helper; the calling test records the failure and goes
    // on.
    void hold(uint64_t offset, const std::vector<uint8_t>& bytes) const {
        ASSERT_TRUE(handle_.write_at(offset, bytes));
    }

    // The order of the members matters: image_ is built from folder_, and on destruction handle_
    // goes before the folder it lies in.
    Temp_folder folder_;
    // The resolved path is the form in which the journal path and the expected messages name the
    // image.
    fs::path image_ = fs::canonical(folder_.path()) / "game.bin";
    File_handle handle_;
};

// Three different fillings stand for a sector before the job, after the job, and written by
// something else since.
const std::vector<uint8_t> old_bytes(sector, 0x0D);
const std::vector<uint8_t> new_bytes(sector, 0x4E);
const std::vector<uint8_t> other_bytes(sector, 0x11);

// The first n bytes of the new run, the rest of the old one: a write cut there.
std::vector<uint8_t> cut_at(std::size_t n) {
    std::vector<uint8_t> bytes = old_bytes;
    std::copy_n(new_bytes.begin(), n, bytes.begin());
    return bytes;
}

TEST_F(Journal_fit, each_block_must_hold_its_old_or_its_new_bytes) {
    // Runs at sectors 3 and 5: 3 * 2352 = 7056 lies 400 bytes into a block.
    const Raw_run first{3 * sector, old_bytes, new_bytes};
    const Raw_run second{5 * sector, old_bytes, new_bytes};
    using enum Journal_verdict;
    const struct {
        const char* name;
        std::vector<Raw_run> runs;
        std::vector<uint8_t> now_first;
        std::vector<uint8_t> now_second;
        Journal_verdict per_block;
        Journal_verdict whole_run;
    } cases[] = {
        {"nothing written yet", {first, second}, old_bytes, old_bytes, put_back, put_back},
        {"all written", {first, second}, new_bytes, new_bytes, finished, finished},
        {"cut between the runs", {first, second}, new_bytes, old_bytes, put_back, put_back},
        {"cut at a block inside a sector",
         {first, second},
         cut_at(112),
         old_bytes,
         put_back,
         stale},
        {"cut at a page inside a sector",
         {first, second},
         new_bytes,
         cut_at(12288 - 5 * sector),
         put_back,
         stale},
        {"cut inside a block", {first, second}, cut_at(113), old_bytes, stale, stale},
        {"written over since", {first, second}, new_bytes, other_bytes, stale, stale},
        {"other new bytes",
         {first, {5 * sector, old_bytes, other_bytes}},
         old_bytes,
         new_bytes,
         stale,
         stale},
        {"run at offset 0", {first, {0, old_bytes, new_bytes}}, old_bytes, old_bytes, stale, stale},
        {"run past the end",
         {first, {uint64_t{1} << 40, old_bytes, new_bytes}},
         old_bytes,
         old_bytes,
         stale,
         stale},
        {"run across the end",
         {first, {image_size - sector / 2, old_bytes, new_bytes}},
         old_bytes,
         old_bytes,
         stale,
         stale},
        {"runs out of order", {second, first}, old_bytes, old_bytes, stale, stale},
    };
    for (const auto& c : cases) {
        hold(3 * sector, c.now_first);
        hold(5 * sector, c.now_second);
        Undo_journal journal = undo_journal_for(image_size, File_identity{}, c.runs);
        EXPECT_EQ(judge_undo_journal(journal, handle_), c.per_block) << c.name;
        journal.check = Undo_check::whole_run;
        EXPECT_EQ(judge_undo_journal(journal, handle_), c.whole_run) << c.name << " (whole run)";
    }
}

TEST_F(Journal_fit, the_earliest_layout_needs_its_size_and_runs_inside) {
    hold(3 * sector, other_bytes);
    const struct {
        const char* name;
        uint64_t size;
        uint64_t offset;
        Journal_verdict verdict;
    } cases[] = {
        {"inside", image_size, 3 * sector, Journal_verdict::put_back},
        {"another size", image_size + sector, 3 * sector, Journal_verdict::stale},
        {"past the end", image_size, uint64_t{1} << 40, Journal_verdict::stale},
        {"across the end", image_size, image_size - 1, Journal_verdict::stale},
    };
    for (const auto& c : cases) {
        const Undo_journal journal{c.size, std::nullopt, {{c.offset, old_bytes, 0}}};
        EXPECT_EQ(judge_undo_journal(journal, handle_), c.verdict) << c.name;
    }
}

// Playback from the files beside an image, as the next command does it.
class Journal_playback : public Journal_fit {
  protected:
    // The journal of a job that was writing new_bytes over old_bytes at sector 3 of the image.
    std::vector<uint8_t> journal_of(const fs::path& image) const {
        // The identity comes from the file passed in, which must exist because the result is
        // dereferenced. That lets a test make a journal that belongs to another file.
        Raw_run run{3 * sector, old_bytes, new_bytes};
        return encode_undo_journal(undo_journal_for(image_size, *file_identity(image), {run}));
    }

    std::vector<uint8_t> sector_3() const {
        std::vector<uint8_t> bytes(sector);
        // The handle was opened before playback, so it shows the old bytes only if playback writes
        // into the same file and does not put a new one in its place.
        EXPECT_TRUE(handle_.read_at(3 * sector, bytes));
        return bytes;
    }

    std::string put_back_notice() const {
        return "The last job on \"" + image_.string() +
               "\" was interrupted; the image was put back as it was before that job.";
    }

    std::string not_closed_notice() const {
        return "The last job on \"" + image_.string() +
               "\" finished writing but was not closed; the image holds its result.";
    }

    // The notice playback gives, the message it throws, or "nothing".
    std::string outcome() const {
        try {
            return play_back_undo_journal(image_.string()).value_or("nothing");
        } catch (const std::exception& error) {
            return error.what();
        }
    }
};

TEST_F(Journal_playback, a_journal_left_under_a_hard_link_name_is_found) {
    const fs::path link = folder_ / "copy.bin";
    fs::create_hard_link(image_, link);
    hold(3 * sector, cut_at(112));
    krv_test::write_file_bytes(folder_ / "copy.bin.krv-undo", journal_of(image_));
    // A journal of another file under another name is not this image's.
    krv_test::write_file_bytes(folder_ / "other.bin", std::vector<uint8_t>(image_size, 0));
    krv_test::write_file_bytes(folder_ / "other.bin.krv-undo", journal_of(folder_ / "other.bin"));

    EXPECT_EQ(outcome(), put_back_notice());
    EXPECT_EQ(sector_3(), old_bytes);
    EXPECT_FALSE(fs::exists(folder_ / "copy.bin.krv-undo"));
    EXPECT_TRUE(fs::exists(folder_ / "other.bin.krv-undo"));
    EXPECT_EQ(outcome(), "nothing");
}

TEST_F(Journal_playback, what_is_at_the_journals_name_decides) {
    const fs::path journal = fs::path(image_.string() + ".krv-undo");
    const std::string log_text = "Seed: 12\nChecksum: 0A1B2C3D\n";
    const std::vector<uint8_t> whole = journal_of(image_);
    std::vector<uint8_t> torn = whole;
    std::fill(torn.begin() + 512, torn.end(), 0);
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    // Past what any journal of this image can take: no journal of it, and never read whole.
    const std::size_t too_large = largest_undo_journal(image_size) + 1;
    std::vector<uint8_t> large_journal = whole;
    large_journal.resize(too_large);
    const std::string in_the_way = "The file \"" + journal.string() +
                                   "\" is in the way of the undo journal of \"" + image_.string() +
                                   "\"; move it away.";
    const std::string stale = "The undo journal \"" + journal.string() + "\" does not match \"" +
                              image_.string() + "\"; the image was not changed.";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> now;
        std::string outcome;
        bool kept;
        std::vector<uint8_t> after;  // sector 3 afterwards
    } cases[] = {
        {"someone's log",
         {log_text.begin(), log_text.end()},
         new_bytes,
         in_the_way,
         true,
         new_bytes},
        {"one byte of text", {'S'}, new_bytes, in_the_way, true, new_bytes},
        {"zeros past any journal's size", std::vector<uint8_t>(too_large), old_bytes, in_the_way,
         true, old_bytes},
        {"an empty file", {}, new_bytes, "nothing", false, new_bytes},
        {"a journal cut in its magic",
         {'K', 'R', 'V', 'U'},
         old_bytes,
         "nothing",
         false,
         old_bytes},
        {"a journal cut later",
         {whole.begin(), whole.begin() + 60},
         old_bytes,
         "nothing",
         false,
         old_bytes},
        {"a journal of zeros", std::vector<uint8_t>(whole.size()), old_bytes, "nothing", false,
         old_bytes},
        {"a journal torn at a block", torn, old_bytes, "nothing", false, old_bytes},
        {"a journal with a byte more", longer, new_bytes, stale, true, new_bytes},
        {"a journal past any journal's size", large_journal, new_bytes, stale, true, new_bytes},
        {"a stale journal", whole, other_bytes, stale, true, other_bytes},
        {"nothing written yet", whole, old_bytes, put_back_notice(), false, old_bytes},
        {"a run cut at a block", whole, cut_at(112), put_back_notice(), false, old_bytes},
        {"every block written", whole, new_bytes, not_closed_notice(), false, new_bytes},
    };
    for (const auto& c : cases) {
        hold(3 * sector, c.now);
        krv_test::write_file_bytes(journal, c.bytes);
        EXPECT_EQ(outcome(), c.outcome) << c.name;
        EXPECT_EQ(fs::exists(journal), c.kept) << c.name;
        if (c.kept) {
            EXPECT_EQ(krv_test::read_file_bytes(journal), c.bytes) << c.name;
        }
        EXPECT_EQ(sector_3(), c.after) << c.name;
        fs::remove(journal);
    }
}

// A file at the journal's name far larger than memory is judged by its first bytes: it never
// gets read whole (a sparse file: no disk space).
TEST_F(Journal_playback, a_huge_file_at_the_journals_name_is_never_read_whole) {
    const fs::path journal = fs::path(image_.string() + ".krv-undo");
    constexpr uint64_t huge = uint64_t{40} << 30;
    const std::string stale = "The undo journal \"" + journal.string() + "\" does not match \"" +
                              image_.string() + "\"; the image was not changed.";
    const std::string in_the_way = "The file \"" + journal.string() +
                                   "\" is in the way of the undo journal of \"" + image_.string() +
                                   "\"; move it away.";
    for (const bool with_header : {true, false}) {
        krv_test::write_file_bytes(journal,
                                   with_header ? journal_of(image_) : std::vector<uint8_t>(16, 0));
        fs::resize_file(journal, huge);
        EXPECT_EQ(outcome(), with_header ? stale : in_the_way) << with_header;
        EXPECT_EQ(fs::file_size(journal), huge);
        fs::remove(journal);
    }
}

}  // namespace
