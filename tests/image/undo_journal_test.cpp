// The undo journal's own format: what is whole reads back, what was cut is no journal.
#include <gtest/gtest.h>

#include "image/undo_journal.h"

namespace {

Undo_journal two_runs() {
    Undo_journal journal;
    journal.image_size = 851088;
    journal.runs.push_back({2352 * 400, std::vector<uint8_t>(2352, 0xA5)});
    journal.runs.push_back({2352 * 410, std::vector<uint8_t>(4704, 0x5A)});
    return journal;
}

TEST(Undo_journal, reads_back_what_it_wrote) {
    const std::vector<uint8_t> bytes = encode_undo_journal(two_runs());
    const auto journal = decode_undo_journal(bytes);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->image_size, 851088u);
    ASSERT_EQ(journal->runs.size(), 2u);
    EXPECT_EQ(journal->runs[1].offset, 2352u * 410);
    EXPECT_EQ(journal->runs[1].bytes, std::vector<uint8_t>(4704, 0x5A));
}

TEST(Undo_journal, a_cut_or_damaged_journal_is_none) {
    const std::vector<uint8_t> whole = encode_undo_journal(two_runs());
    for (std::size_t size :
         {std::size_t{0}, std::size_t{7}, std::size_t{24}, whole.size() / 2, whole.size() - 1}) {
        EXPECT_FALSE(decode_undo_journal(std::span(whole).first(size))) << size;
    }
    std::vector<uint8_t> flipped = whole;
    flipped[100] ^= 1;
    EXPECT_FALSE(decode_undo_journal(flipped));
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(decode_undo_journal(longer));
}

TEST(Undo_journal, lies_beside_the_image) {
    EXPECT_EQ(undo_journal_path("/games/Korvane (Disc 1).bin").string(),
              "/games/Korvane (Disc 1).bin.krv-undo");
}

}  // namespace
