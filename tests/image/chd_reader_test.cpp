// The core's CHD reader against chdman: CHDs that chdman createcd makes from the sample disc
// with an audio track read every byte of every track as chdman extractcd writes it, for every
// codec alone and together, without compression and at other hunk sizes; damaged, cut, older
// and incomplete CHDs get their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "image/chd_disc_file.h"
#include "image/chd_reader.h"
#include "image/disc_file_on_disk.h"
#include "support/chd_fixture.h"
#include "support/chd_writer.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::Bytes;

constexpr uint32_t sample_frames = 362;  // krv-sample's data track
constexpr uint32_t audio_frames = 150;   // and the audio track --multitrack puts after it

// The sample with its audio track, made once for the test program, under three cue sheets:
// the audio track without a pregap, with one in the file (INDEX 00), and with one that is
// not (PREGAP).
struct Chd_sources {
    krv_test::Temp_folder folder{"krv-chd-sources"};

    Chd_sources() {
        krv_test::run_sample_tool({(folder / "disc.bin").string(), "--multitrack"});
        folder.write_text("index0.cue",
                          "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 "
                          "00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:04:62\n    INDEX 01 "
                          "00:05:62\n");
        folder.write_text("pregap.cue",
                          "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 "
                          "00:00:00\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 "
                          "00:04:62\n");
        folder.write_text("audio.cue",
                          "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    }
};

const Chd_sources& sources() {
    static const Chd_sources made;
    return made;
}

// A CHD chdman makes from one of the cue sheets, with chdman's options.
struct Chd_kind {
    const char* name;
    const char* cue;
    std::vector<std::string> options;
    std::vector<std::string> codecs;  // as the header names them
    uint32_t hunk_bytes;
};

// The name alone in a failing test's line.
void PrintTo(const Chd_kind& kind, std::ostream* out) {
    *out << kind.name;
}

const Chd_kind default_kind{"default_codecs", "disc.cue", {}, {"cdlz", "cdzl", "cdfl"}, 19584};
const Chd_kind uncompressed_kind{"uncompressed", "disc.cue", {"-c", "none"}, {}, 19584};
const Chd_kind pregap_in_file_kind{
    "pregap_in_file", "index0.cue", {}, {"cdlz", "cdzl", "cdfl"}, 19584};
const Chd_kind pregap_left_out_kind{
    "pregap_left_out", "pregap.cue", {"-c", "cdzl,cdfl"}, {"cdzl", "cdfl"}, 19584};

// Each kind's CHD is made once for the test program.
fs::path chd_of(const Chd_kind& kind) {
    static std::map<std::string, fs::path> made;
    const auto found = made.find(kind.name);
    if (found != made.end()) {
        return found->second;
    }
    const fs::path chd = sources().folder / (std::string(kind.name) + ".chd");
    std::vector<std::string> arguments = {"createcd", "-i", (sources().folder / kind.cue).string(),
                                          "-o", chd.string()};
    arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
    krv_test::run_chdman(arguments);
    made.emplace(kind.name, chd);
    return chd;
}

const krv_test::Extracted_cd& extracted(const Chd_kind& kind) {
    static std::map<std::string, krv_test::Extracted_cd> made;
    const auto found = made.find(kind.name);
    if (found != made.end()) {
        return found->second;
    }
    return made.emplace(kind.name, krv_test::extract_cd(chd_of(kind))).first->second;
}

std::unique_ptr<Disc_file> open_file(const fs::path& path) {
    return std::make_unique<Disc_file_on_disk>(path.string(), Open_mode::read);
}

Bytes track_bytes(const Chd_reader& reader, std::size_t track) {
    Bytes bytes(reader.track_bytes(track));
    EXPECT_TRUE(reader.read_track_bytes(track, 0, bytes));
    return bytes;
}

class Chd_reader_kinds : public ::testing::TestWithParam<Chd_kind> {
  protected:
    void SetUp() override {
        if (!krv_test::have_chdman()) {
            GTEST_SKIP() << "chdman is not installed";
        }
    }
};

TEST_P(Chd_reader_kinds, every_track_reads_as_chdman_extracts_it) {
    const fs::path chd = chd_of(GetParam());
    const auto file = open_file(chd);
    const Chd_reader reader(*file, chd.string());
    EXPECT_EQ(reader.codecs(), GetParam().codecs);
    EXPECT_EQ(reader.hunk_bytes(), GetParam().hunk_bytes);
    ASSERT_EQ(reader.tracks().size(), 2u);
    Bytes all;
    for (std::size_t track = 0; track < reader.tracks().size(); ++track) {
        const Bytes bytes = track_bytes(reader, track);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    const Bytes& expected = extracted(GetParam()).bin;
    ASSERT_EQ(all.size(), expected.size());
    // The first differing byte, rather than two megabytes of both.
    const auto differ = std::mismatch(all.begin(), all.end(), expected.begin());
    EXPECT_TRUE(differ.first == all.end())
        << "first difference at byte " << (differ.first - all.begin());
}

TEST_P(Chd_reader_kinds, data_track_is_served_in_2352_byte_terms) {
    const fs::path chd = chd_of(GetParam());
    const Chd_disc_file disc(open_file(chd), chd.string());
    const Bytes& bin = extracted(GetParam()).bin;
    const uint64_t size = uint64_t{sample_frames} * 2352;
    ASSERT_EQ(disc.size(), size);
    // Runs that start and end inside a sector, cross sectors and hunks, and reach the end.
    const std::pair<uint64_t, std::size_t> runs[] = {
        {0, 2352}, {1, 1}, {2351, 2}, {19 * 2352 + 7, 9 * 2352}, {size - 5, 5}, {0, size}};
    for (const auto& [offset, length] : runs) {
        SCOPED_TRACE(offset);
        Bytes out(length);
        ASSERT_TRUE(disc.read_at(offset, out));
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bin.begin() + offset));
    }
    Bytes past(2);
    EXPECT_FALSE(disc.read_at(size - 1, past));
    EXPECT_FALSE(disc.read_at(size + 1, std::span<uint8_t>()));
}

const Chd_kind kinds[] = {
    default_kind,
    {"cdlz", "disc.cue", {"-c", "cdlz"}, {"cdlz"}, 19584},
    {"cdzl", "disc.cue", {"-c", "cdzl"}, {"cdzl"}, 19584},
    {"cdfl", "disc.cue", {"-c", "cdfl"}, {"cdfl"}, 19584},
    uncompressed_kind,
    // A frame a hunk; and hunks of 64 KiB and more, whose sector stream has a 3-byte length.
    {"one_frame_hunks", "disc.cue", {"-hs", "2448"}, {"cdlz", "cdzl", "cdfl"}, 2448},
    {"large_hunks", "index0.cue", {"-hs", "68544"}, {"cdlz", "cdzl", "cdfl"}, 68544},
    pregap_in_file_kind,
    pregap_left_out_kind,
};

INSTANTIATE_TEST_SUITE_P(Chd_reader, Chd_reader_kinds, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The pregap as chdman's cue sheet states it: in the file (INDEX 00 and INDEX 01) or not
// (PREGAP); every track padded to 4 frames in the CHD.
TEST(Chd_reader, track_list_gives_kinds_frames_and_pregaps) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    struct Expected {
        const Chd_kind* kind;
        uint32_t pregap;
        bool pregap_in_chd;
        const char* cue_lines;  // what chdman's cue says of the audio track's start
    };
    const Expected cases[] = {
        {&default_kind, 0, false, "  TRACK 02 AUDIO\n    INDEX 01 00:04:62\n"},
        {&pregap_in_file_kind, 75, true,
         "  TRACK 02 AUDIO\n    INDEX 00 00:04:62\n    INDEX 01 00:05:62\n"},
        {&pregap_left_out_kind, 150, false,
         "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:04:62\n"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.kind->name);
        const fs::path chd = chd_of(*expected.kind);
        const auto file = open_file(chd);
        const Chd_reader reader(*file, chd.string());
        ASSERT_EQ(reader.tracks().size(), 2u);
        const Chd_track& data = reader.tracks()[0];
        const Chd_track& audio = reader.tracks()[1];
        EXPECT_EQ(data.number, 1u);
        EXPECT_EQ(data.type, "MODE2_RAW");
        EXPECT_TRUE(data.mode2_raw());
        EXPECT_EQ(data.frames, sample_frames);
        EXPECT_EQ(data.pregap, 0u);
        EXPECT_EQ(data.data_bytes, 2352u);
        EXPECT_EQ(data.first_frame, 0u);
        EXPECT_EQ(audio.number, 2u);
        EXPECT_TRUE(audio.audio());
        EXPECT_EQ(audio.subtype, "NONE");
        EXPECT_EQ(audio.frames, audio_frames);
        EXPECT_EQ(audio.pregap, expected.pregap);
        EXPECT_EQ(audio.pregap_in_chd, expected.pregap_in_chd);
        EXPECT_EQ(audio.postgap, 0u);
        EXPECT_EQ(audio.first_frame, 364u);  // 362 padded to 4 frames
        EXPECT_NE(extracted(*expected.kind).cue.find(expected.cue_lines), std::string::npos)
            << extracted(*expected.kind).cue;
    }
}

TEST(Chd_disc_file, a_run_of_sectors_reads_only_the_hunks_it_lies_in) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const fs::path chd = chd_of(default_kind);
    const Chd_disc_file disc(open_file(chd), chd.string());
    const uint64_t opened = disc.reader().bytes_read();
    Bytes run(3 * 2352);
    ASSERT_TRUE(disc.read_at(100 * 2352, run));  // sectors 100 to 102: hunk 12
    const uint64_t one_hunk = disc.reader().bytes_read() - opened;
    EXPECT_GT(one_hunk, 0u);
    EXPECT_LE(one_hunk, default_kind.hunk_bytes);
    // The same hunk again comes from the cache.
    ASSERT_TRUE(disc.read_at(101 * 2352, run));
    EXPECT_EQ(disc.reader().bytes_read() - opened, one_hunk);
    // Opening reads the header, the track list and the map: a small part of the CHD.
    EXPECT_LT(opened, fs::file_size(chd) / 10);
}

TEST(Chd_disc_file, a_cd_of_audio_alone_has_no_data_track) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const Chd_kind audio{"audio_only", "audio.cue", {}, {"cdlz", "cdzl", "cdfl"}, 19584};
    const fs::path chd = chd_of(audio);
    const auto file = open_file(chd);
    const Chd_reader reader(*file, chd.string());
    ASSERT_EQ(reader.tracks().size(), 1u);
    EXPECT_EQ(track_bytes(reader, 0), extracted(audio).bin);
    EXPECT_EQ(krv_test::error_of([&] { Chd_disc_file disc(open_file(chd), "Audio.chd"); }),
              "The file: \"Audio.chd\" is not Korvane Image File!!");
}

// This chdman cannot write cdzs: the tests write such a CHD of the sample's tracks themselves,
// from chdman's own extraction and track list, with the sync and ECC taken out where chdman
// takes them out.
TEST(Chd_reader, cdzs_reads_as_the_tracks_it_was_made_of) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const fs::path chd = chd_of(default_kind);
    const auto file = open_file(chd);
    const Chd_reader made_by_chdman(*file, chd.string());
    const Bytes& bin = extracted(default_kind).bin;
    const std::size_t data_bytes = std::size_t{sample_frames} * 2352;
    const std::vector<krv_test::Chd_track_source> tracks = {
        {"TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:362 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE "
         "POSTGAP:0",
         Bytes(bin.begin(), bin.begin() + static_cast<std::ptrdiff_t>(data_bytes))},
        {"TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:150 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0",
         Bytes(bin.begin() + static_cast<std::ptrdiff_t>(data_bytes), bin.end())},
    };
    for (const uint32_t frames_per_hunk : {8u, 28u}) {
        SCOPED_TRACE(frames_per_hunk);
        const krv_test::Temp_folder folder;
        krv_test::write_file_bytes(folder / "zstd.chd",
                                   krv_test::write_cdzs_chd(tracks, frames_per_hunk));
        const auto zstd_file = open_file(folder / "zstd.chd");
        const Chd_reader reader(*zstd_file, "zstd.chd");
        EXPECT_EQ(reader.codecs(), std::vector<std::string>{"cdzs"});
        ASSERT_EQ(reader.tracks().size(), made_by_chdman.tracks().size());
        Bytes all = track_bytes(reader, 0);
        const Bytes audio = track_bytes(reader, 1);
        all.insert(all.end(), audio.begin(), audio.end());
        EXPECT_TRUE(all == bin);
    }
}

// ---- Damaged and other CHDs -------------------------------------------------------------

// A copy of a CHD with bytes changed in place, or cut.
fs::path changed_copy(const fs::path& chd, const fs::path& folder,
                      const std::function<void(Bytes&)>& change) {
    Bytes bytes = krv_test::read_file_bytes(chd);
    change(bytes);
    const fs::path copy = folder / "changed.chd";
    krv_test::write_file_bytes(copy, bytes);
    return copy;
}

uint64_t big_endian_at(const Bytes& bytes, std::size_t offset, std::size_t size) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes.at(offset + i);
    }
    return value;
}

// The message of opening path as a disc and reading the whole data track and every track.
std::string error_of_reading(const fs::path& path, const std::string& name) {
    return krv_test::error_of([&] {
        const Chd_disc_file disc(open_file(path), name);
        for (std::size_t track = 0; track < disc.reader().tracks().size(); ++track) {
            Bytes bytes(disc.reader().track_bytes(track));
            disc.reader().read_track_bytes(track, 0, bytes);
        }
    });
}

TEST(Chd_reader_errors, each_fault_gets_its_message_and_nothing_is_written) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const std::string name = "Disc\n1.chd";  // shown escaped
    const std::string shown = "Disc\\n1.chd";
    struct Case {
        const char* what;
        const Chd_kind* kind;
        std::function<void(Bytes&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"cut_compressed_chd", &default_kind,
         [](Bytes& bytes) { bytes.resize(bytes.size() - 100); },
         "The CHD \"" + shown + "\" is damaged in its map."},
        {"compressed_chd_cut_in_half", &default_kind,
         [](Bytes& bytes) { bytes.resize(bytes.size() / 2); },
         "The CHD \"" + shown + "\" is damaged in its map."},
        // The plain map lies before the hunks, so the cut takes the last hunk, which holds
        // the last frames of the audio track.
        {"cut_uncompressed_chd", &uncompressed_kind, [](Bytes& bytes) { bytes.pop_back(); },
         "The CHD \"" + shown + "\" is damaged at hunk 64."},
        {"map_crc_mismatch", &default_kind,
         [](Bytes& bytes) { bytes.at(big_endian_at(bytes, 40, 8) + 10) ^= 0x01; },
         "The CHD \"" + shown + "\" is damaged in its map."},
        {"hunk_size_zero", &default_kind,
         [](Bytes& bytes) { std::fill_n(bytes.begin() + 56, 4, uint8_t{0}); },
         "The CHD \"" + shown + "\" is damaged in its header."},
        {"track_list_unreadable", &default_kind,
         [](Bytes& bytes) { bytes.at(big_endian_at(bytes, 48, 8) + 16) = 'X'; },
         "The CHD \"" + shown + "\" is damaged in its track list."},
        {"unknown_codec", &default_kind,
         [](Bytes& bytes) { std::memcpy(&bytes.at(28), "avhu", 4); },
         "The CHD \"" + shown + "\" uses the codec avhu, which this program cannot read."},
        {"not_a_chd_of_version_5", &default_kind, [](Bytes& bytes) { bytes.at(15) = 6; },
         "The CHD \"" + shown + "\" is damaged in its header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const krv_test::Temp_folder folder;
        const fs::path copy = changed_copy(chd_of(*c.kind), folder.path(), c.change);
        const krv_test::Tree before = krv_test::snapshot(folder.path());
        EXPECT_EQ(error_of_reading(copy, name), c.message);
        EXPECT_EQ(krv_test::snapshot(folder.path()), before);
    }
}

// Versions 3 and 4 have headers of their own (120 and 108 bytes); the version sits where
// version 5 has it.
TEST(Chd_reader_errors, older_versions_are_to_be_converted_with_chdman) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    for (const uint32_t version : {3u, 4u}) {
        SCOPED_TRACE(version);
        const krv_test::Temp_folder folder;
        Bytes header(version == 3 ? 120 : 108, 0);
        std::memcpy(header.data(), "MComprHD", 8);
        header[11] = static_cast<uint8_t>(header.size());
        header[15] = static_cast<uint8_t>(version);
        krv_test::write_file_bytes(folder / "old.chd", header);
        EXPECT_EQ(error_of_reading(folder / "old.chd", "Old.chd"),
                  "The CHD \"Old.chd\" is of version " + std::to_string(version) +
                      "; convert it with: chdman copy -i \"Old.chd\" -o new.chd");
    }
}

TEST(Chd_reader_errors, a_chd_made_against_a_parent_needs_it) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const krv_test::Temp_folder folder;
    krv_test::run_chdman({"createcd", "-i", (sources().folder / "index0.cue").string(), "-o",
                          (folder / "child.chd").string(), "-op", chd_of(default_kind).string()});
    EXPECT_EQ(error_of_reading(folder / "child.chd", "Child.chd"),
              "The CHD \"Child.chd\" needs its parent CHD; make a complete one with: chdman copy "
              "-i \"Child.chd\" -o complete.chd");
}

TEST(Chd_reader_errors, a_chd_of_no_cd_is_no_korvane_image) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const krv_test::Temp_folder folder;
    krv_test::run_chdman({"createraw", "-i", (sources().folder / "disc.bin").string(), "-o",
                          (folder / "raw.chd").string(), "-hs", "4096", "-us", "512", "-c",
                          "none"});
    EXPECT_EQ(error_of_reading(folder / "raw.chd", "Raw.chd"),
              "The file: \"Raw.chd\" is not Korvane Image File!!");
}

// A changed byte in a hunk's stored bytes fails that hunk's check, and no other: every other
// frame still reads as chdman extracts it.
TEST(Chd_reader_errors, a_damaged_hunk_is_named_and_the_others_still_read) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    const Bytes original = krv_test::read_file_bytes(chd_of(default_kind));
    const krv_test::Temp_folder folder;
    // In the middle of the hunks, which lie between the track list and the map.
    const std::size_t damaged_byte = static_cast<std::size_t>(big_endian_at(original, 40, 8) / 2);
    const fs::path copy = changed_copy(chd_of(default_kind), folder.path(),
                                       [&](Bytes& bytes) { bytes.at(damaged_byte) ^= 0x55; });
    const auto file = open_file(copy);
    const Chd_reader reader(*file, "Damaged.chd");
    const Bytes& bin = extracted(default_kind).bin;
    std::vector<std::string> failures;
    for (std::size_t track = 0; track < reader.tracks().size(); ++track) {
        const Chd_track& t = reader.tracks()[track];
        const uint64_t track_start = t.first_frame == 0 ? 0 : uint64_t{sample_frames} * 2352;
        for (uint64_t frame = 0; frame < t.frames; ++frame) {
            Bytes bytes(t.data_bytes);
            const std::string error = krv_test::error_of(
                [&] { reader.read_track_bytes(track, frame * t.data_bytes, bytes); });
            if (error != "no exception") {
                failures.push_back(error);
                continue;
            }
            ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(),
                                   bin.begin() + track_start + frame * t.data_bytes));
        }
    }
    ASSERT_FALSE(failures.empty());
    // Every failing frame names the same hunk: its frames, and those of its copies.
    EXPECT_EQ(std::count(failures.begin(), failures.end(), failures.front()), failures.size());
    EXPECT_TRUE(failures.front().starts_with("The CHD \"Damaged.chd\" is damaged at hunk "))
        << failures.front();
    EXPECT_NE(krv_test::run_command("chdman verify -i " + krv_test::shell_quote(copy.string()) +
                                    " > /dev/null 2>&1"),
              0);
}

}  // namespace
