// Where each data-file model finds its records and how many it counts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/data_models.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lays the bytes out as a model holds them after a read: its own buffer plus the size.
// normalize_size() comes last because the record count is worked out from both, and the tests read
// count only after it.
void load(Entity_model& model, const Bytes& bytes) {
    model.size = static_cast<uint32_t>(bytes.size());
    model.buffer = std::make_unique<uint8_t[]>(bytes.size());
    // data() of an empty vector may be null, which memcpy does not allow even for a length of
    // zero.
    if (!bytes.empty()) {
        std::memcpy(model.buffer.get(), bytes.data(), bytes.size());
    }
    model.normalize_size();
}

// A table of `records` records of `length` bytes starting at `start`, each passing the test
// (nonzero marker bytes), then `extra` bytes of 0xFF.
struct Framing_case {
    const char* name;
    Bytes bytes;
    uint32_t count;
};

Bytes filled(std::size_t size, uint8_t value) {
    return Bytes(size, value);
}

// Writes the table start as a 16-bit little-endian number, so 0x200 becomes the bytes 00 02. at()
// throws if there are fewer than two bytes to hold it.
Bytes with_start(Bytes bytes, uint16_t start) {
    bytes.at(0) = static_cast<uint8_t>(start);
    bytes.at(1) = static_cast<uint8_t>(start >> 8);
    return bytes;
}

// Loads every case into a fresh model and checks both the count and where the records begin. One
// start_offset serves the whole list, so tables with different starts need separate calls.
template <typename Model>
void expect_counts(const std::vector<Framing_case>& cases, std::size_t start_offset) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        load(model, c.bytes);
        EXPECT_EQ(model.count, c.count);
        const auto* data = reinterpret_cast<const uint8_t*>(model.get_data());
        // The records begin at their start, or at the end of a file too short to hold it.
        EXPECT_EQ(data, model.buffer.get() + std::min<std::size_t>(start_offset, c.bytes.size()));
    }
}

// Builds active 100-byte records and clears byte 0 of record zero_at to end the table there. A
// zero_at beyond the last record, such as 99, leaves the table without a terminator; extra adds
// the start of an incomplete record.
Bytes encounters(std::size_t records, std::size_t zero_at, std::size_t extra) {
    Bytes bytes = filled(100 * records + extra, 0x01);
    if (zero_at < records) {
        bytes[100 * zero_at] = 0;
    }
    return bytes;
}

TEST(Enemy_set_framing, counts_up_to_the_first_inactive_record) {
    // Five records of which only the first is inactive. The expected 0 shows that counting stops
    // there instead of skipping to the four active ones behind it.
    Bytes only_zero_active = filled(500, 0xFF);
    only_zero_active[0] = 0;
    // Three records; index 101 is byte 1 of record 1, so clearing it must not end the table.
    Bytes byte1_zero = filled(300, 0x01);
    byte1_zero[101] = 0;  // only byte 0 counts
    expect_counts<Enemy_set_model>(
        {
            {"empty", {}, 0},
            {"record_0_inactive", only_zero_active, 0},
            {"five_then_inactive_then_active_again", encounters(8, 5, 0), 5},
            {"no_terminator", encounters(4, 99, 0), 4},
            {"trailing_piece_is_no_record", encounters(3, 99, 99), 3},
            {"shorter_than_one_record", filled(99, 0x01), 0},
            {"only_byte_0_matters", byte1_zero, 3},
        },
        0);
}

TEST(Vexling_set_framing, counts_up_to_the_first_zero_id) {
    Bytes table = filled(18 * 10, 0x07);
    // Byte 108 is the id of record 6. Records 7 to 9 keep nonzero ids but lie behind the
    // terminator, so the count is 6.
    table[18 * 6] = 0;
    // 71 bytes: three whole records and a fourth that is one byte short.
    Bytes no_end = filled(18 * 3 + 17, 0x07);
    expect_counts<Vexling_set_model>(
        {
            {"empty", {}, 0},
            {"six_records", table, 6},
            {"no_terminator_and_a_piece", no_end, 3},
            {"first_id_zero", Bytes(36, 0), 0},
        },
        0);
}

TEST(Modeldt0_framing, starts_at_the_header_value_and_tests_a_32_bit_tag) {
    // Records at 0x10; record 2 has a tag whose only nonzero byte is its last one.
    Bytes table = with_start(filled(0x10 + 40 * 5, 0), 0x10);
    for (std::size_t r = 0; r < 3; ++r) {
        // Byte 3 is the top byte of a little-endian 32-bit tag, making it 0x80000000. A test of
        // only the low 8 or 16 bits would see zero and stop at record 0. Records 3 and 4 stay all
        // zero, which ends the count at 3.
        table[0x10 + 40 * r + 3] = 0x80;
        table[0x10 + 40 * r + 4] = 0x22;
    }
    // The start, 512, is past the 100 bytes, so the data pointer is expected at the end of the
    // buffer, not outside it.
    Bytes beyond = with_start(filled(100, 0x01), 0x200);
    Bytes exactly_at_end = with_start(filled(0x30, 0x01), 0x30);
    // One byte cannot hold the 16-bit start. The offset passed for it, 1, equals the file size, so
    // the records are again expected at the end.
    Bytes one_byte = {0x01};
    expect_counts<Modeldt0>({{"three_records", table, 3}}, 0x10);
    expect_counts<Modeldt0>({{"start_past_the_end", beyond, 0}}, 0x200);
    expect_counts<Modeldt0>({{"start_at_the_end", exactly_at_end, 0}}, 0x30);
    expect_counts<Modeldt0>({{"no_room_for_the_header", one_byte, 0}}, 0x01);
}

TEST(Data4000_framing, starts_at_792_and_tests_a_16_bit_tag) {
    // Room for 40 records of 20 bytes, of which the first 30 get the tag 0x0100. Record 30 has a
    // zero tag and ends the table.
    Bytes table = filled(792 + 20 * 40, 0);
    for (std::size_t r = 0; r < 30; ++r) {
        table[792 + 20 * r + 1] = 0x01;  // high byte of the tag only
    }
    table[0] = 0;  // the header is not looked at
    expect_counts<Data4000>(
        {
            {"thirty_records", table, 30},
            {"shorter_than_812_bytes", filled(811, 0x01), 0},
            {"exactly_one_record", filled(812, 0x01), 1},
        },
        792);
    // With 100 bytes the expected position is min(792, 100), the end of the file.
    expect_counts<Data4000>({{"shorter_than_the_header", filled(100, 0x01), 0}}, 792);
}

// Technique slots: marker 0xEF at byte 14; other slots are skipped without re-aligning.
Bytes technique_file(uint16_t start, const std::vector<uint8_t>& markers, std::size_t tail) {
    // Everything is filled with the marker value first, so header and tail bytes would pass for
    // markers if the scan strayed into them. The slots are then zeroed and numbered from 1. A
    // start below 2 would let slot 0 overwrite the header.
    Bytes bytes = with_start(filled(start + 68 * markers.size() + tail, 0xEF), start);
    for (std::size_t k = 0; k < markers.size(); ++k) {
        std::fill_n(bytes.begin() + start + 68 * k, 68, 0x00);
        bytes[start + 68 * k] = static_cast<uint8_t>(k + 1);  // id
        bytes[start + 68 * k + 14] = markers[k];
    }
    return bytes;
}

TEST(Skill_set_framing, takes_every_marked_slot_in_file_order) {
    // Slots 0, 2 and 4 are marked, giving ids 1, 3 and 5; 0xEE is a near miss. The 67-byte tail is
    // one byte short of a slot and must not be counted.
    const Bytes bytes = technique_file(0x08, {0xEF, 0x00, 0xEF, 0xEE, 0xEF}, 67);
    Skill_set_model model;
    load(model, bytes);
    ASSERT_EQ(model.count, 3u);
    // This model's data is a list of record pointers, not the records themselves. Its length is
    // asserted before the loop indexes it.
    ASSERT_EQ(model.get_data()->size(), 3u);
    const std::vector<uint8_t> ids{1, 3, 5};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*model.get_data())[i]->id, ids[i]);
        // The pointers lead into the model's buffer, so they hold only as long as it does. Id 3
        // sits in slot 2, at 8 + 68 * 2 = 144.
        EXPECT_EQ(reinterpret_cast<uint8_t*>((*model.get_data())[i]),
                  model.buffer.get() + 0x08 + 68 * (ids[i] - 1));
    }
    // The start data is the beginning of the file, header included, not the first slot at 0x08.
    EXPECT_EQ(model.get_start_data(), model.buffer.get());
}

TEST(Skill_set_framing, counts_nothing_without_a_whole_slot) {
    // The longer files are full of marker values, so only the bounds keep the count at 0. In the
    // last one the area from byte 2 on is one byte too short for a slot.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"empty", {}},
        {"one_byte", {0x02}},
        {"start_past_the_end", with_start(filled(200, 0xEF), 300)},
        {"start_at_the_end", with_start(filled(200, 0xEF), 200)},
        {"piece_of_67_bytes", with_start(filled(2 + 67, 0xEF), 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Skill_set_model model;
        load(model, bytes);
        EXPECT_EQ(model.count, 0u);
        EXPECT_TRUE(model.records.empty());
    }
}

TEST(Skill_set_framing, the_header_bytes_may_look_like_a_marker) {
    // Slots start at 0x40; header byte 14 holds 0xEF but lies before the record area.
    Bytes bytes = technique_file(0x40, {0x00, 0xEF}, 0);
    bytes[14] = 0xEF;
    Skill_set_model model;
    load(model, bytes);
    ASSERT_EQ(model.count, 1u);
    EXPECT_EQ(model.records[0]->id, 2);
}

TEST(Model_identity, file_names_and_table_indices) {
    // The index selects the file's entry in the disc's file table, so a wrong number would read or
    // overwrite a different file.
    EXPECT_EQ(Enemy_set_model().get_index(), 3183);
    EXPECT_EQ(Vexling_set_model().get_index(), 3180);
    EXPECT_EQ(Skill_set_model().get_index(), 603);
    EXPECT_EQ(Modeldt0().get_index(), 3257);
    EXPECT_EQ(Data4000().get_index(), 3616);
    EXPECT_STREQ(Enemy_set_model().file_name(), "ENEMYSET.BIN");
    EXPECT_STREQ(Vexling_set_model().file_name(), "VEXLNGDT.BIN");
    EXPECT_STREQ(Skill_set_model().file_name(), "WAZADATA.BIN");
    EXPECT_STREQ(Modeldt0().file_name(), "MODELDT0.BIN");
    EXPECT_STREQ(Data4000().file_name(), "DATA4000.BIN");
}

}  // namespace
