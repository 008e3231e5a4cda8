// The project's cue reader against libcue: both must pick the same data track (file and start)
// or both none, on the sample forms, on hand-written sheets and on the fuzz seeds. Where the two
// differ on purpose, the table says so and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "image/cue_sheet.h"
#include "reference/libcue_reference.h"
#include "support/test_image.h"

namespace {

using cue_reference::Data_track;
using cue_reference::describe;

// Both readers' track lists go through the same data_track_of, so a mismatch in these tests comes
// from how a sheet was parsed and not from how the data track was chosen.
std::optional<Data_track> ours(const std::string& sheet) {
    return cue_reference::data_track_of(parse_cue_sheet(sheet));
}

// Drops libcue's complaints and keeps its tracks. A test that also needs libcue to accept the
// sheet calls read_with_libcue itself and checks the complaints.
std::optional<Data_track> libcues(const std::string& sheet) {
    return cue_reference::data_track_of(cue_reference::read_with_libcue(sheet).tracks);
}

// The start counts frames from the beginning of the file, 75 to a second, so INDEX 01 00:02:00 is
// written here as 2 * 75 = 150.
std::optional<Data_track> at(const std::string& file, uint64_t start) {
    return Data_track{file, start};
}

constexpr std::optional<Data_track> none = std::nullopt;

// With times at zero or below the result is empty. The table uses 98 copies of an audio track,
// which puts the MODE2 track after them in 99th place.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int n = 0; n < times; ++n) {
        all += text;
    }
    return all;
}

TEST(Cue_sheet, picks_the_data_track_libcue_picks_on_every_sample_form) {
    for (const char* form : {"--cue", "--multitrack", "--split-tracks"}) {
        // A fresh folder for each form, so a sheet or track file left by the form before cannot
        // stand in for one that the tool failed to write.
        krv_test::Temp_folder folder;
        krv_test::run_sample_tool({(folder / "sample.bin").string(), form});
        const std::string sheet = krv_test::read_file_text(folder / "sample.cue");
        const auto reference = cue_reference::read_with_libcue(sheet);
        // A complaint would mean libcue did not take the sheet as it stands, and its tracks would
        // then be a poor yardstick.
        EXPECT_EQ(reference.complaints, "") << form;
        const auto picked = ours(sheet);
        // Has to stop the test here: picked is dereferenced below, and two empty results would
        // compare equal, so a sample in which neither reader finds a data track would pass.
        ASSERT_TRUE(picked) << form << "\n" << sheet;
        EXPECT_EQ(picked, cue_reference::data_track_of(reference.tracks)) << form << "\n" << sheet;
        // The name in the sheet is taken relative to the sheet's own folder, so this shows that
        // the picked track can really be opened from there.
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / picked->file)) << picked->file;
    }
}

TEST(Cue_sheet, picks_the_data_track_libcue_picks_on_every_fuzz_seed) {
    const std::filesystem::path seeds =
        std::filesystem::path(KRV_SOURCE_DIR) / "tests/fuzz/seeds/cue_sheet";
    int count = 0;
    // The iterator gives the seeds in no fixed order and does not enter subfolders. The loop keeps
    // nothing but the count between seeds, so the order does not matter.
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string sheet = krv_test::read_file_text(entry.path());
        const auto reference = cue_reference::read_with_libcue(sheet);
        EXPECT_EQ(reference.complaints, "") << entry.path();
        // Unlike the sample forms, a seed may hold no data track: both sides being none counts as
        // agreement here.
        EXPECT_EQ(describe(ours(sheet)), describe(cue_reference::data_track_of(reference.tracks)))
            << entry.path();
        ++count;
    }
    // With an empty folder the loop would check nothing and the test would still pass. A folder
    // that does not exist makes the iterator throw instead.
    EXPECT_GT(count, 0) << "no seeds in " << seeds;
}

// One row of the table. The expected track is what our reader must give in either case;
// differs_because decides whether libcue must give the same or must give something else.
struct Sheet_case {
    const char* name;
    std::string sheet;
    std::optional<Data_track> expected;
    // Empty when libcue picks the same; else why ours differs from libcue on purpose.
    const char* differs_because = "";
};

// The common tail of many rows: one MODE2 track that starts at frame 150. It has to stay above
// sheet_cases, since both are built at run time in the order they are written in this file.
const std::string data_track = "  TRACK 01 MODE2/2352\n    INDEX 01 00:02:00\n";

// A row that leaves out the last member gets the empty default and so demands that libcue agrees.
// Starts are worked out by hand: 03:12:40 is (3 * 60 + 12) * 75 + 40 = 14440, with the INDEX 00
// before it ignored, and 00:99:99 is 99 * 75 + 99 = 7524. The byte-order mark is a literal of its
// own because the F of FILE is a hex digit and would otherwise be read as part of the \xBF escape.
const Sheet_case sheet_cases[] = {
    {"quoted name", "FILE \"Game (Track 1).bin\" BINARY\n" + data_track,
     at("Game (Track 1).bin", 150)},
    {"bare name, tabs and CR LF",
     "FILE\tgame.bin\tBINARY\r\n\tTRACK\t01\tMODE2/2352\r\n\tINDEX\t01\t00:02:00\r\n",
     at("game.bin", 150)},
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "FILE \"a.bin\" BINARY\n" +
         data_track,
     at("a.bin", 150)},
    {"data after audio in one file",
     "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
     "  TRACK 02 MODE2/2352\n    INDEX 00 03:10:40\n    INDEX 01 03:12:40\n",
     at("a.bin", (3 * 60 + 12) * 75 + 40)},
    {"data in the second file",
     "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
     "FILE \"b.bin\" BINARY\n  TRACK 02 MODE2/2352\n    INDEX 01 00:00:00\n",
     at("b.bin", 0)},
    {"two FILEs before a TRACK: the last",
     "FILE \"a.bin\" BINARY\nFILE \"b.bin\" BINARY\n" + data_track, at("b.bin", 150)},
    {"FILE between TRACK and INDEX 01",
     "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n"
     "    INDEX 00 04:00:00\nFILE \"b.bin\" BINARY\n    INDEX 01 00:00:00\n",
     at("b.bin", 0)},
    {"REM, CATALOG, FLAGS, PREGAP, CD-TEXT and ISRC pass",
     "REM GENRE Game\nREM COMMENT \"made by hand\"\nCATALOG 0000000000000\n"
     "PERFORMER \"Someone\"\nTITLE \"Korvane\"\nFILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
     "    FLAGS DCP\n    ISRC ABCDE1234567\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
     "    POSTGAP 00:02:00\n",
     at("a.bin", 0)},
    {"INDEX 01 as a count of frames", "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 1 150\n",
     at("a.bin", 150)},
    {"INDEX 01 twice: the last", "FILE a.bin BINARY\n" + data_track + "    INDEX 01 00:04:00\n",
     at("a.bin", 300)},
    {"no INDEX 01: the file's start",
     "FILE a.bin BINARY\nTRACK 01 MODE2/2352\n    INDEX 00 00:00:00\n", at("a.bin", 0)},
    {"seconds and frames past their range are summed",
     "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:99:99\n", at("a.bin", 99 * 75 + 99)},
    {"MODE1 and audio only",
     "FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
     "TRACK 02 AUDIO\nINDEX 01 00:10:00\n",
     none},
    {"empty name", "FILE \"\" BINARY\n" + data_track, none},
    {"single quotes", "FILE 'a b.bin' BINARY\n" + data_track, at("a b.bin", 150)},
    {"quote after a backslash inside the name", "FILE \"a\\\" b.bin\" BINARY\n" + data_track,
     at("a\\\" b.bin", 150)},
    {"unterminated quote: the word as written", "FILE \"a.bin BINARY\n" + data_track,
     at("\"a.bin", 150)},
    {"text after the closing quote joins the name", "FILE \"a.bin\"x BINARY\n" + data_track,
     at("\"a.bin\"x", 150)},
    {"words after an INDEX", "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:02:00 junk\n",
     at("a.bin", 150)},
    // libcue separates words by space, tab and CR only: other white space is part of a name.
    {"vertical tab in a bare name", "FILE a\vb.bin BINARY\n" + data_track, at("a\vb.bin", 150)},
    {"form feed in a bare name", "FILE a.bin\f BINARY\n" + data_track, at("a.bin\f", 150)},

    {"lower-case commands", "file \"a.bin\" binary\n  track 01 mode2/2352\n  index 01 00:02:00\n",
     at("a.bin", 150), "libcue knows upper-case commands only; sheets are written in any case"},
    {"no line end after the last line", "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:02:00",
     at("a.bin", 150), "libcue refuses a last line without its line end"},
    {"FILE without a file type", "FILE \"a.bin\"\n" + data_track, at("a.bin", 150),
     "libcue drops the name when the type is missing; the type says nothing we use"},
    {"TRACK without INDEX before the data track",
     "FILE a.bin BINARY\nTRACK 01 AUDIO\nTRACK 02 MODE2/2352\nINDEX 01 00:02:00\n",
     at("a.bin", 150), "libcue swallows the second TRACK line and keeps track 1 as audio"},
    {"FILE of a pregap, then a track of its own",
     "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\nFILE \"b.bin\" BINARY\n"
     "    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n    INDEX 01 00:03:00\n",
     at("b.bin", 225), "libcue gives track 2 the file named before track 1, not the last one"},
    {"FILE \"/\"", "FILE \"/\" BINARY\n" + data_track, none,
     "a name that is a folder names no track; libcue passes it on"},
    {"FILE \".\"", "FILE . BINARY\n" + data_track, none,
     "a name that is a folder names no track; libcue passes it on"},
    {"FILE \"sub/\"", "FILE \"sub/\" BINARY\n" + data_track, none,
     "a name that is a folder names no track; libcue passes it on"},
    {"data track after 99 tracks",
     "FILE a.bin BINARY\n" + repeated("TRACK 01 AUDIO\nINDEX 01 00:00:00\n", 98) +
         "TRACK 99 MODE2/2352\nINDEX 01 00:02:00\nTRACK 100 AUDIO\nINDEX 01 00:04:00\n",
     at("a.bin", 150), "libcue folds tracks past 99 into track 99"},
    {"name of 1100 characters", "FILE \"" + std::string(1100, 'n') + "\" BINARY\n" + data_track,
     at(std::string(1100, 'n'), 150), "libcue cuts names at its buffer of 1024 bytes"},
};

TEST(Cue_sheet, picks_the_data_track_of_each_odd_sheet_as_the_table_says) {
    for (const auto& c : sheet_cases) {
        // The capture spans our reader alone. It ends at GetCapturedStderr, before libcue runs, so
        // what libcue prints about an odd sheet does not count against us.
        testing::internal::CaptureStderr();
        const auto picked = ours(c.sheet);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(describe(picked), describe(c.expected)) << c.name;
        const auto reference = libcues(c.sheet);
        // Looks at the first character, so a row may hold an empty string here but not a null
        // pointer.
        if (*c.differs_because == '\0') {
            EXPECT_EQ(describe(reference), describe(picked)) << c.name << ": libcue differs";
        } else {
            // Keeps the stated reasons true: once libcue gives the same track as ours, the row
            // fails until its reason is taken out.
            EXPECT_NE(describe(reference), describe(picked))
                << c.name << ": libcue now agrees (" << c.differs_because << ")";
        }
    }
}

// What the two calls return is not looked at, as a broken sheet has no agreed answer. They must
// come back without printing, and an exception would fail the test too.
TEST(Cue_sheet, reader_prints_nothing_on_broken_sheets) {
    // Commands with no arguments, a quote left open with an INDEX without digits, a TRACK with no
    // FILE before it, a minute count of twenty digits that does not fit in 64 bits, and control
    // and non-ASCII bytes around a command.
    const std::string broken[] = {
        "FILE\nTRACK\nINDEX\n",
        "FILE \"a.bin BINARY\nTRACK 01 MODE2/2352 \"\nINDEX 01 ::\n",
        "TRACK 01 MODE2/2352\nINDEX 01 00:02:00\n",
        "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 99999999999999999999:00:00\n",
        "FILE a.bin BINARY\n\x01\x02\xff TRACK \xfe\n",
    };
    for (const auto& sheet : broken) {
        testing::internal::CaptureStderr();
        // The sheet is parsed whatever this call answers, so the parser also meets text that the
        // check may turn down.
        looks_like_cue_sheet(sheet);
        parse_cue_sheet(sheet);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << sheet;
    }
}

}  // namespace
