// New images of each form: every file of the pick under NEW's names, the changes in the data
// track's copy only, the cue sheet's FILE names replaced and nothing else; refusals before
// anything is written, and a failure that leaves no file behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_session.h"
#include "image/new_image.h"
#include "support/chd_fixture.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using krv_test::read_file_bytes;
using krv_test::read_file_text;
using krv_test::Temp_folder;

// Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17 and so on. Neighbouring bytes
// differ and the pattern repeats after 256 bytes, so a copy shifted by a few bytes does not
// compare equal.
Bytes filled(std::size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

// Two runs into a data track of 10 sectors: what the job changes.
Disc_patch patch_for(const Bytes& track) {
    // The runs cover bytes 2352 to 2651 and 11860 to 12159, the second starting 100 bytes into
    // sector 5. A track shorter than 12160 bytes would make the iterators below run past its end.
    Disc_patch patch;
    patch.disc_size = track.size();
    for (const uint64_t offset : {uint64_t{2352}, uint64_t{5 * 2352 + 100}}) {
        Raw_run run;
        run.offset = offset;
        // The old bytes are taken from the track itself, so the patch matches only the track it
        // was made from.
        run.before.assign(track.begin() + static_cast<std::ptrdiff_t>(offset),
                          track.begin() + static_cast<std::ptrdiff_t>(offset + 300));
        run.after = run.before;
        for (auto& byte : run.after) {
            // XOR with a value other than zero changes every byte of the run, so a byte that was
            // not written shows up in the comparison.
            byte ^= 0xA5;
        }
        patch.runs.push_back(run);
    }
    return patch;
}

// Works out the expected track without the sink. The track comes by value, so the shared constant
// stays as it was; runs are not checked against its end, so they must lie inside it.
Bytes patched(Bytes track, const Disc_patch& patch) {
    for (const Raw_run& run : patch.runs) {
        std::copy(run.after.begin(), run.after.end(),
                  track.begin() + static_cast<std::ptrdiff_t>(run.offset));
    }
    return track;
}

// Each file has its own seed and length (23520, 7056 and 960 bytes), so a file copied under
// another's name fails the comparison. The subchannel has 96 bytes for each of the track's 10
// sectors.
const Bytes track = filled(10 * 2352, 3);
const Bytes audio = filled(3 * 2352, 90);
const Bytes subchannel = filled(10 * 96, 40);

// A pick of one form in folder "pick/", and what --output NEW must write for it.
struct Form_case {
    const char* name;
    // A plain function pointer, so the lambdas in form_cases() cannot capture anything; they reach
    // the track, audio and subchannel bytes as namespace constants. It writes the pick's files and
    // returns the source that describes them.
    Image_source (*make)(const fs::path& pick);
    const char* new_name;
    // The new image's files and their bytes; "*track" stands for the patched data track.
    std::vector<std::pair<std::string, std::string>> expected_text;
    // An empty byte list stands for the patched data track, because the patch is made only when
    // the test runs. A file that should really be empty can therefore not be listed here.
    std::vector<std::pair<std::string, Bytes>> expected_bytes;
};

// Fills in the source by hand instead of resolving the pick, so fields not set here keep their
// defaults. It stores the address of the form, which must therefore outlive the source.
Image_source source(const Image_form& form, const fs::path& picked, const fs::path& data) {
    Image_source s;
    s.form = &form;
    s.picked = picked.string();
    s.data_path = data.string();
    return s;
}

// The sink for a new image of pick under new_image, as the pick's form plans it.
New_image_sink sink_for(const Image_source& pick, const fs::path& new_image, bool force) {
    // The pick's form decides which files the new image has; the sink gets that plan together with
    // the name to write. An error thrown while planning leaves this function before there is a
    // sink.
    return New_image_sink(pick.form->plan_new_image(pick, new_image), new_image, force);
}

// One file for each track, with CRLF line ends that the new sheet must keep.
const char two_file_sheet[] =
    "FILE \"Korvane (Track 1).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
    "FILE \"Korvane (Track 2).bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n";

std::vector<Form_case> form_cases() {
    return {
        {"raw",
         [](const fs::path& pick) {
             krv_test::write_file_bytes(pick / "game.bin", track);
             // A raw image is its own data track, so the pick and the data path are the same file.
             return source(raw_2352_form, pick / "game.bin", pick / "game.bin");
         },
         "new.bin",
         {},
         {{"new.bin", {}}}},
        {"cue sheet of one file, unquoted name in other letter case",
         [](const fs::path& pick) {
             // The file on disk and the name in the sheet differ in letter case. With a single
             // file the new track takes the new sheet's stem with no track number, and its name is
             // written in quotes although the old one had none.
             krv_test::write_file_bytes(pick / "Game.BIN", track);
             krv_test::write_file_text(pick / "game.cue",
                                       "REM made by hand\nFILE game.bin BINARY\n  TRACK 01 "
                                       "MODE2/2352\n    INDEX 01 00:00:00\n");
             return source(cue_sheet_form, pick / "game.cue", pick / "Game.BIN");
         },
         "Mon jeu (é).cue",
         {{"Mon jeu (é).cue",
           "REM made by hand\nFILE \"Mon jeu (é).bin\" BINARY\n  TRACK 01 "
           "MODE2/2352\n    INDEX 01 00:00:00\n"}},
         {{"Mon jeu (é).bin", {}}}},
        {"cue sheet of two files",
         [](const fs::path& pick) {
             krv_test::write_file_bytes(pick / "Korvane (Track 1).bin", track);
             krv_test::write_file_bytes(pick / "Korvane (Track 2).bin", audio);
             krv_test::write_file_text(pick / "Korvane.cue", two_file_sheet);
             // With two files each new name gets a two-digit track number, so "Korvane (Track
             // 1).bin" becomes "run (Track 01).bin". The upper-case ending of "run.CUE" is
             // accepted and kept in the sheet's own name.
             return source(cue_sheet_form, pick / "Korvane.cue", pick / "Korvane (Track 1).bin");
         },
         "run.CUE",
         {{"run.CUE",
           "FILE \"run (Track 01).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX "
           "01 00:00:00\r\nFILE \"run (Track 02).bin\" BINARY\r\n  TRACK 02 AUDIO\r\n "
           "   INDEX 01 00:00:00\r\n"}},
         {{"run (Track 01).bin", {}}, {"run (Track 02).bin", audio}}},
        {"CloneCD",
         [](const fs::path& pick) {
             krv_test::write_file_bytes(pick / "game.img", track);
             krv_test::write_file_bytes(pick / "game.sub", subchannel);
             krv_test::write_file_text(pick / "game.ccd", "[CloneCD]\nVersion=3\n");
             // The pick is the .ccd text but the changes belong in the .img. The .ccd and .sub
             // files must arrive byte for byte under the new stem.
             return source(clone_cd_form, pick / "game.ccd", pick / "game.img");
         },
         "out.ccd",
         {{"out.ccd", "[CloneCD]\nVersion=3\n"}},
         {{"out.img", {}}, {"out.sub", subchannel}}},
    };
}

TEST(New_image_sink, writes_each_form_with_the_changes_in_the_data_track_only) {
    for (const auto& c : form_cases()) {
        SCOPED_TRACE(c.name);
        // A new root for each case keeps one form's output out of the next one's snapshot.
        Temp_folder root;
        fs::create_directories(root / "pick");
        fs::create_directories(root / "out");
        const Image_source pick = c.make(root / "pick");
        const krv_test::Tree pick_before = krv_test::snapshot(root / "pick");
        const Disc_patch patch = patch_for(track);

        New_image_sink sink = sink_for(pick, root / "out" / c.new_name, false);
        sink.check();
        sink.apply(patch);

        krv_test::Tree expected;
        for (const auto& [name, bytes] : c.expected_bytes) {
            // Swaps the empty placeholder for the patched track; other files are expected exactly
            // as listed.
            expected[name] = bytes.empty() ? patched(track, patch) : bytes;
        }
        for (const auto& [name, text] : c.expected_text) {
            expected[name] = Bytes(text.begin(), text.end());
        }
        // Exactly the new image's files: no temporary file is left.
        EXPECT_EQ(krv_test::snapshot(root / "out"), expected);
        EXPECT_EQ(krv_test::snapshot(root / "pick"), pick_before);
    }
}

TEST(New_image_sink, refuses_before_writing_anything) {
    Temp_folder root;
    fs::create_directories(root / "pick");
    krv_test::write_file_bytes(root / "pick" / "Korvane (Track 1).bin", track);
    krv_test::write_file_bytes(root / "pick" / "Korvane (Track 2).bin", audio);
    krv_test::write_file_text(root / "pick" / "Korvane.cue", two_file_sheet);
    const Image_source cue = source(cue_sheet_form, root / "pick" / "Korvane.cue",
                                    root / "pick" / "Korvane (Track 1).bin");
    // The files in the way hold one odd byte or a short text, so overwriting any of them would
    // change the snapshot taken before each case.
    krv_test::write_file_bytes(root / "taken.bin", {1});
    krv_test::write_file_bytes(root / "half (Track 02).bin", {2});
    fs::create_directories(root / "folder.bin");

    const std::string missing = (root / "no" / "new.bin").string();
    const std::string taken = (root / "taken.bin").string();
    // For "half.cue" the sheet and the first track are free and only the second track is taken, so
    // the check must look at every planned file and not just at NEW.
    const std::string track_taken = (root / "half (Track 02).bin").string();
    const std::string folder = (root / "folder.bin").string();
    // Both the sheet and a track of "both.cue" are taken: the sheet, NEW itself, is named.
    const std::string track_taken_sheet = (root / "both.cue").string();
    krv_test::write_file_text(root / "both.cue", "FILE x.bin BINARY\n");
    krv_test::write_file_bytes(root / "both (Track 01).bin", {3});
    const Image_source raw = source(raw_2352_form, root / "pick" / "Korvane (Track 1).bin",
                                    root / "pick" / "Korvane (Track 1).bin");
    const struct {
        const char* name;
        Image_source pick;
        std::string new_image;
        bool force;
        std::string message;
    } cases[] = {
        {"missing folder", raw, missing, false,
         "Cannot write \"" + missing +
             "\": its folder is missing or read-only; choose another "
             "folder."},
        {"existing file", raw, taken, false,
         "The file \"" + taken + "\" exists; choose another name or add --force."},
        {"existing track file", cue, (root / "half.cue").string(), false,
         "The file \"" + track_taken + "\" exists; choose another name or add --force."},
        {"existing sheet and track file: the sheet is named", cue, track_taken_sheet, false,
         "The file \"" + track_taken_sheet + "\" exists; choose another name or add --force."},
        {"a folder, even with --force", raw, folder, true,
         "The file: \"" + folder + "\" is not a regular file."},
        {"a cue pick to a .bin", cue, (root / "new.bin").string(), false,
         "The new image \"" + (root / "new.bin").string() +
             "\" must end in .cue, as the picked image is of that form."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const krv_test::Tree before = krv_test::snapshot(root.path());
        // Planning, construction and check() all run inside error_of, so a refusal counts
        // whichever of them throws it.
        EXPECT_EQ(krv_test::error_of([&] { sink_for(c.pick, c.new_image, c.force).check(); }),
                  c.message);
        EXPECT_EQ(krv_test::snapshot(root.path()), before);
    }
    // --force replaces what is there.
    New_image_sink forced = sink_for(raw, taken, true);
    forced.check();
    forced.apply(patch_for(track));
    EXPECT_EQ(read_file_bytes(taken), patched(track, patch_for(track)));
}

TEST(New_image_sink, a_failure_part_way_leaves_no_file_of_the_new_image) {
    Temp_folder root;
    krv_test::write_file_bytes(root / "Korvane (Track 1).bin", track);
    krv_test::write_file_bytes(root / "Korvane (Track 2).bin", audio);
    krv_test::write_file_text(root / "Korvane.cue", two_file_sheet);
    const Image_source cue =
        source(cue_sheet_form, root / "Korvane.cue", root / "Korvane (Track 1).bin");
    const krv_test::Tree before = krv_test::snapshot(root.path());
    // A run past the track's end fails after the first file was copied.
    Disc_patch patch = patch_for(track);
    // Only the offset moves: the run still has 300 bytes, so it would span 23510 to 23810 in a
    // track of 23520. The first run stays valid.
    patch.runs.back().offset = track.size() - 10;
    // apply() is called without check(), so the failure comes from the writing itself. The new
    // image goes beside the pick, so one snapshot shows both that the pick is unchanged and that
    // nothing was left.
    EXPECT_EQ(krv_test::error_of([&] { sink_for(cue, root / "new.cue", false).apply(patch); }),
              "A change lies outside the data track; nothing was written.");
    EXPECT_EQ(krv_test::snapshot(root.path()), before);
}

}  // namespace

namespace {

// The codecs and hunk size chdman reports.
std::string chd_codecs(const fs::path& chd) {
    // The report goes to a temporary folder of its own, because the caller counts the entries in
    // the folders that hold the CHDs.
    const Temp_folder out("krv-new-chd-info");
    krv_test::run_command("chdman info -i " + krv_test::shell_quote(chd.string()) + " > " +
                          krv_test::shell_quote((out / "info").string()) + " 2>&1");
    std::string fields;
    for (const auto& line : krv_test::lines_of(read_file_text(out / "info"))) {
        // Only these two lines are kept: others, such as the checksums, differ once the data has
        // changed.
        if (line.starts_with("Compression:") || line.starts_with("Hunk Size:")) {
            fields += line + "\n";
        }
    }
    return fields;
}

TEST(New_image_sink, makes_a_verified_chd_with_the_changes_and_leaves_the_pick_alone) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    Temp_folder root;
    const fs::path pick = root / "disc.chd";
    krv_test::make_sample_chd(pick);
    const Bytes original = read_file_bytes(pick);
    // The track as chdman extracts it is the reference, since the bytes of a compressed CHD cannot
    // be compared with raw sectors.
    const Bytes clean_track = krv_test::extract_cd(pick).bin;
    fs::create_directories(root / "out");
    const std::string new_chd = (root / "out" / "new.chd").string();
    {
        Image_session session(pick.string(), Image_access::read_only);
        const auto sink_to = [&](const fs::path& name) {
            // The sink gets a pointer to what the session has opened, so the session must outlive
            // every sink made here. The enclosing block ends it before the folders are counted.
            return New_image_sink(session.plan_new_image(name), name, false, &session.opened());
        };
        New_image_sink sink = sink_to(new_chd);
        sink.check();
        Disc_patch patch;
        patch.disc_size = clean_track.size();
        Raw_run run;
        // Sector 30 starts at byte 70560. The run replaces that whole sector but differs in one
        // byte, so the extracted track may differ from the clean one only at byte 70660.
        run.offset = 30 * 2352;
        run.before.assign(clean_track.begin() + 30 * 2352, clean_track.begin() + 31 * 2352);
        run.after = run.before;
        run.after[100] ^= 0xFF;
        patch.runs.push_back(run);
        sink.apply(patch);

        Bytes expected = clean_track;
        expected[30 * 2352 + 100] ^= 0xFF;
        EXPECT_EQ(krv_test::extract_cd(new_chd).bin, expected);
        // A name that is now taken is refused unless forced.
        EXPECT_EQ(krv_test::error_of([&] { sink_to(new_chd).check(); }),
                  "The file \"" + new_chd + "\" exists; choose another name or add --force.");
        // No check() is needed here: a name with the wrong ending is refused while the sink is
        // being made.
        EXPECT_EQ(krv_test::error_of([&] { sink_to(root / "out" / "new.iso"); }),
                  "The new image \"" + (root / "out" / "new.iso").string() +
                      "\" must end in .chd, .cue or .bin, as the picked image is of that form.");
    }
    // The new CHD must be compressed with the codecs and hunk size of the pick, not with chdman's
    // defaults.
    EXPECT_EQ(chd_codecs(new_chd), chd_codecs(pick));
    EXPECT_EQ(read_file_bytes(pick), original);
    // Only the pick beside it (the workspace is gone), only the new CHD in the output folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 1);
}

}  // namespace
