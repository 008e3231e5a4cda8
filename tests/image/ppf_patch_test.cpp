// PPF patches: read back by the tests' own applier (written from the format, not from the
// writer), a patch turns the clean data track into the job's, in every geometry, and its
// records keep the format's limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/ppf_patch.h"
#include "support/ppf_applier.h"
#include "support/test_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t raw = 2352;
constexpr std::size_t with_subchannel = 2448;

// A file of sectors after lead bytes (another track before the data track), filled with
// bytes that differ from place to place.
Bytes make_disc(const Sector_geometry& geometry, std::size_t sectors) {
    Bytes disc(geometry.first_sector_offset + sectors * geometry.stride);
    uint32_t state = 12345;
    for (auto& byte : disc) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return disc;
}

// The track as an emulator sees it: sectors of 2352 bytes from the data track's start.
Bytes view_2352(const Bytes& disc, const Sector_geometry& geometry) {
    Bytes view;
    for (uint64_t at = geometry.first_sector_offset; at + geometry.stride <= disc.size();
         at += geometry.stride) {
        view.insert(view.end(), disc.begin() + static_cast<std::ptrdiff_t>(at),
                    disc.begin() + static_cast<std::ptrdiff_t>(at + raw));
    }
    return view;
}

// Runs of whole sectors, as a job makes them: [first, first + count) of the data track.
struct Sector_span {
    std::size_t first;
    std::size_t count;
};

Disc_patch patch_of(const Bytes& before, const Bytes& after, const Sector_geometry& geometry,
                    const std::vector<Sector_span>& spans) {
    Disc_patch patch;
    patch.geometry = geometry;
    patch.disc_size = before.size();
    for (const Sector_span& span : spans) {
        const uint64_t begin = geometry.sector_offset(span.first);
        const uint64_t end = begin + geometry.run_bytes(span.count);
        Raw_run run;
        run.offset = begin;
        run.before.assign(before.begin() + static_cast<std::ptrdiff_t>(begin),
                          before.begin() + static_cast<std::ptrdiff_t>(end));
        run.after.assign(after.begin() + static_cast<std::ptrdiff_t>(begin),
                         after.begin() + static_cast<std::ptrdiff_t>(end));
        patch.runs.push_back(std::move(run));
    }
    return patch;
}

// Every record within the 1 to 255 bytes a length byte allows, in ascending order without
// overlap, and inside the track.
void expect_sound_records(const Bytes& patch, std::size_t track_bytes) {
    const krv_test::Ppf_file file = krv_test::read_ppf(patch);
    uint64_t end_of_last = 0;
    for (const auto& record : file.records) {
        EXPECT_GE(record.bytes.size(), 1u);
        EXPECT_LE(record.bytes.size(), 255u);
        EXPECT_GE(record.offset, end_of_last) << "records out of order or overlapping";
        EXPECT_LE(record.offset + record.bytes.size(), track_bytes);
        end_of_last = record.offset + record.bytes.size();
    }
}

struct Geometry_case {
    const char* name;
    Sector_geometry geometry;
};

const Geometry_case geometries[] = {
    {"2352-byte sectors", raw_2352_geometry},
    {"2448-byte sectors", raw_2448_geometry},
    {"data track after 3 sectors of another", {raw, 24, 3 * raw}},
    {"2448-byte sectors after a lead", {with_subchannel, 24, 5 * with_subchannel}},
};

TEST(Ppf_patch, applied_to_the_clean_track_gives_the_changed_one_in_every_geometry) {
    for (const auto& c : geometries) {
        SCOPED_TRACE(c.name);
        const Sector_geometry& g = c.geometry;
        const Bytes before = make_disc(g, 40);
        Bytes after = before;
        const auto byte_in = [&](std::size_t sector, std::size_t within) -> uint8_t& {
            return after[g.sector_offset(sector) + within];
        };
        // Lone bytes, a stretch far longer than a record, bytes at sector edges, a sector's
        // last byte and the next one's first (adjacent in the 2352-byte view).
        byte_in(2, 0) ^= 0xFF;
        byte_in(2, 100) ^= 0x01;
        for (std::size_t i = 0; i < 700; ++i) {
            byte_in(3, 500 + i) = static_cast<uint8_t>(i);
        }
        byte_in(10, raw - 1) ^= 0x80;
        byte_in(11, 0) ^= 0x80;
        byte_in(39, raw - 1) ^= 0x10;
        // Subchannel bytes changed in the runs never reach the patch.
        if (g.stride > raw) {
            byte_in(2, raw + 5) ^= 0xFF;
            byte_in(10, g.stride - 1) ^= 0xFF;
        }
        const Disc_patch patch = patch_of(before, after, g, {{2, 2}, {10, 2}, {39, 1}});
        const Bytes ppf = encode_ppf_patch(patch, "test");

        Bytes track = view_2352(before, g);
        krv_test::apply_ppf(track, ppf);
        EXPECT_EQ(track, view_2352(after, g));
        expect_sound_records(ppf, track.size());
        // Nothing but the changed bytes and the short gaps between them is carried.
        std::size_t carried = 0;
        for (const auto& record : krv_test::read_ppf(ppf).records) {
            carried += record.bytes.size();
        }
        EXPECT_LT(carried, 720u);
    }
}

TEST(Ppf_patch, records_split_at_255_and_join_only_stretches_closer_than_9_bytes) {
    struct Case {
        const char* name;
        std::vector<std::size_t> changed;  // positions within sector 1's 2352 bytes
        std::vector<std::pair<uint64_t, std::size_t>> records;  // offset, length
    };
    const auto stretch = [](std::size_t from, std::size_t count) {
        std::vector<std::size_t> positions;
        for (std::size_t i = 0; i < count; ++i) {
            positions.push_back(from + i);
        }
        return positions;
    };
    constexpr uint64_t s1 = raw;  // the offset of sector 1
    const Case cases[] = {
        {"one byte", {7}, {{s1 + 7, 1}}},
        {"8 bytes between: joined", {100, 109}, {{s1 + 100, 10}}},
        {"9 bytes between: apart", {100, 110}, {{s1 + 100, 1}, {s1 + 110, 1}}},
        {"255 bytes: one record", stretch(0, 255), {{s1, 255}}},
        {"600 bytes: split at 255",
         stretch(40, 600),
         {{s1 + 40, 255}, {s1 + 295, 255}, {s1 + 550, 90}}},
        {"the sector's last byte", {raw - 1}, {{s1 + raw - 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = make_disc(raw_2352_geometry, 4);
        Bytes after = before;
        for (const std::size_t at : c.changed) {
            after[raw + at] ^= 0x5A;
        }
        const Bytes ppf =
            encode_ppf_patch(patch_of(before, after, raw_2352_geometry, {{1, 2}}), "x");
        std::vector<std::pair<uint64_t, std::size_t>> records;
        for (const auto& record : krv_test::read_ppf(ppf).records) {
            records.emplace_back(record.offset, record.bytes.size());
        }
        EXPECT_EQ(records, c.records);
    }
}

TEST(Ppf_patch, header_holds_the_format_fields_and_the_padded_description) {
    const std::string description = ppf_description("0.8.4", "KRV1-ABCDEF-GHJKLM-NPQRST");
    EXPECT_EQ(description, "KRV Randomizer 0.8.4 KRV1-ABCDEF-GHJKLM-NPQRST");
    const Bytes ppf = encode_ppf_patch(Disc_patch{raw_2352_geometry, 0, {}}, description);
    Bytes expected = {'P', 'P', 'F', '3', '0', 2};
    std::string field = description;
    field.resize(50, ' ');
    expected.insert(expected.end(), field.begin(), field.end());
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(ppf, expected);

    // A description longer than the field is cut, never spilling into the flags.
    const Bytes cut = encode_ppf_patch(Disc_patch{raw_2352_geometry, 0, {}}, std::string(80, 'k'));
    ASSERT_EQ(cut.size(), 60u);
    EXPECT_EQ(krv_test::read_ppf(cut).description, std::string(50, 'k'));
    EXPECT_EQ(cut[56], 0);
}

TEST(Ppf_patch, refuses_changes_outside_the_data_track) {
    const Sector_geometry lead{raw, 24, 2 * raw};
    const Bytes before = make_disc(lead, 4);
    Disc_patch before_track;
    before_track.geometry = lead;
    before_track.disc_size = before.size();
    before_track.runs.push_back({raw, Bytes(raw, 0), Bytes(raw, 1)});
    Disc_patch past_end = before_track;
    past_end.runs[0].offset = before.size() - 10;
    for (const Disc_patch* patch : {&before_track, &past_end}) {
        EXPECT_EQ(krv_test::error_of([&] { encode_ppf_patch(*patch, "x"); }),
                  "A change lies outside the data track; nothing was written.");
    }
}

TEST(Ppf_sink, writes_the_patch_whole_and_replaces_an_earlier_one) {
    krv_test::Temp_folder folder;
    const auto path = folder / "game.ppf";
    krv_test::write_file_bytes(path, Bytes(5000, 7));
    const Bytes before = make_disc(raw_2352_geometry, 3);
    Bytes after = before;
    after[raw + 30] ^= 1;
    const Disc_patch patch = patch_of(before, after, raw_2352_geometry, {{1, 1}});
    Ppf_sink(path, "KRV", false).apply(patch);
    EXPECT_EQ(krv_test::read_file_bytes(path), encode_ppf_patch(patch, "KRV"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    EXPECT_EQ(
        krv_test::error_of([&] { Ppf_sink(folder / "none" / "x.ppf", "K", false).apply(patch); }),
        "Cannot open the file: " + (folder / "none" / "x.ppf").string());
}

// Only a whole header of ours counts: another tool's patch or a stray file beside the image is
// never replaced without asking.
TEST(Ppf_patch, tells_its_own_patches_from_other_files) {
    krv_test::Temp_folder folder;
    const Bytes ours = encode_ppf_patch(Disc_patch{raw_2352_geometry, 0, {}},
                                        ppf_description("0.8.4", "KRV1-ABCDEF-GHJKLM-NPQRST"));
    Bytes other_tool =
        encode_ppf_patch(Disc_patch{raw_2352_geometry, 0, {}}, "Fan translation 1.2");
    Bytes ppf2 = ours;
    ppf2[4] = '2';
    const Bytes cut(ours.begin(), ours.end() - 1);
    const struct {
        const char* name;
        Bytes bytes;
        bool own;
    } cases[] = {
        {"ours", ours, true},
        {"another tool's", other_tool, false},
        {"PPF 2.0 with our words", ppf2, false},
        {"header cut short", cut, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "game.ppf";
        krv_test::write_file_bytes(path, c.bytes);
        EXPECT_EQ(is_own_ppf_patch(path), c.own);
    }
    EXPECT_FALSE(is_own_ppf_patch(folder / "missing.ppf"));
    EXPECT_FALSE(is_own_ppf_patch(folder.path()));
}

}  // namespace
