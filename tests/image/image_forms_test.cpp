// The table of image forms: which row takes which pick, and what each says of itself.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image/image_forms.h"
#include "raw_fixture.h"
#include "support/memory_disc.h"

namespace {

using raw_fixture::Bytes;

constexpr std::size_t probe_size = 64 * 1024;

// Grows the bytes with zeros when the text would end past them, so callers need not work out a
// size first.
void put(Bytes& bytes, uint64_t offset, const void* text, std::size_t size) {
    if (bytes.size() < offset + size) {
        bytes.resize(offset + size);
    }
    std::memcpy(bytes.data() + offset, text, size);
}

void put_check(Bytes& bytes, const Sector_geometry& geometry) {
    put(bytes, check_text_offset(geometry), disc_layout::check_text, disc_layout::check_size);
}

// whole is decided before the cut. Input of exactly probe_size counts as not whole, since nothing
// tells it from the start of something longer.
Pick_probe probe_of(Bytes bytes) {
    const bool whole = bytes.size() < probe_size;
    bytes.resize(std::min(bytes.size(), probe_size));
    return {"pick", std::move(bytes), whole};
}

Pick_probe text_probe(const std::string& text) {
    return probe_of(Bytes(text.begin(), text.end()));
}

// The first row that recognises the probe, as resolve_image_source asks them.
const Image_form* taken_by(const Pick_probe& probe) {
    for (const Image_form* form : image_forms()) {
        if (form->recognises(probe)) {
            return form;
        }
    }
    return nullptr;
}

// 24 sectors of 2352 bytes are 56448, which fits in the probe, so nothing put here is cut off.
Pick_probe raw_2352() {
    Bytes bytes = raw_fixture::make_image(24);
    put_check(bytes, raw_2352_geometry);
    return probe_of(bytes);
}

// 2448-byte sectors: the sync pattern at both sector starts and the name where that stride
// puts it.
Pick_probe raw_2448() {
    // 23 sectors, again few enough to stay under probe_size.
    Bytes bytes(23 * raw_2448_geometry.stride, 0);
    put(bytes, 0, raw_sector::sync_pattern, raw_sector::sync_size);
    put(bytes, raw_2448_geometry.stride, raw_sector::sync_pattern, raw_sector::sync_size);
    put_check(bytes, raw_2448_geometry);
    return probe_of(bytes);
}

const std::string cue_text =
    "FILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";

TEST(Image_forms, each_form_is_taken_by_its_own_row) {
    Pick_probe chd = text_probe(std::string("MComprHD") + std::string(100, '\0'));
    Pick_probe clone_cd = text_probe("[CloneCD]\nVersion=3\n");
    const struct {
        const char* name;
        Pick_probe probe;
        const Image_form* form;
    } cases[] = {
        {"raw 2352", raw_2352(), &raw_2352_form},
        {"raw 2448", raw_2448(), &raw_2448_form},
        {"CHD", chd, &chd_form},
        {"CloneCD", clone_cd, &clone_cd_form},
        {"cue sheet", text_probe(cue_text), &cue_sheet_form},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(taken_by(c.probe), c.form);
    }
}

TEST(Image_forms, the_games_check_comes_before_every_other_mark) {
    // A raw image whose first bytes happen to read as a CHD's or a sheet's is still raw.
    Pick_probe probe = raw_2352();
    put(probe.start, 0, "MComprHD", 8);
    EXPECT_EQ(taken_by(probe), &raw_2352_form);
}

TEST(Image_forms, what_no_row_takes_is_left_to_the_messages) {
    Bytes without_second_sync = raw_2448().start;
    without_second_sync[raw_2448_geometry.stride] ^= 0xFF;
    Bytes big_sheet(cue_text.begin(), cue_text.end());
    big_sheet.resize(probe_size, ' ');  // a sheet is small; this may be anything
    const Bytes cases[] = {{}, Bytes(probe_size, 0), without_second_sync, big_sheet};
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(taken_by(probe_of(bytes)), nullptr);
    }
}

TEST(Image_forms, every_form_has_one_row_that_says_what_it_is_and_how_it_is_read) {
    Image_source source;
    source.data_path = "dir/disc.bin";
    const struct {
        const Image_form* form;
        const char* description;  // what `krvrand info` says, of data_path "dir/disc.bin"
        std::vector<std::string_view> suffixes;
        bool read_in_a_browser;  // the data track is a file a page can read
    } rows[] = {
        {&raw_2352_form, "raw 2352-byte sectors", {".bin", ".img"}, true},
        {&raw_2448_form, "raw 2448-byte sectors", {".bin", ".img"}, true},
        {&chd_form, nullptr, {".chd"}, true},
        {&clone_cd_form, "CloneCD -> dir/disc.bin", {".ccd"}, true},
        {&cue_sheet_form, "cue sheet -> dir/disc.bin", {".cue"}, true},
    };
    ASSERT_EQ(image_forms().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.description);
        EXPECT_EQ(image_forms()[i], row.form) << "the order the forms are tried in";
        source.form = row.form;
        // A CHD says its codecs, which only a real one has (the CHD tests).
        if (row.description != nullptr) {
            EXPECT_EQ(row.form->describe(source, Memory_disc({})), row.description);
        }
        EXPECT_EQ(
            std::vector<std::string_view>(row.form->suffixes.begin(), row.form->suffixes.end()),
            row.suffixes);
        EXPECT_EQ(row.form->read != nullptr, row.read_in_a_browser);
    }
    EXPECT_EQ(image_suffixes(),
              (std::vector<std::string_view>{".bin", ".img", ".chd", ".ccd", ".cue"}));
}

}  // namespace
