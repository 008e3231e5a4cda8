// The image-source step: the sector geometry of 2448-byte images, cue sheet recognition,
// chdman's info and the free-space check.
#include <gtest/gtest.h>

#include "image/chd_workspace.h"
#include "image/chdman.h"
#include "image/cue_sheet.h"
#include "image/free_space.h"
#include "image/image_errors.h"
#include "image/image_source.h"
#include "image/sector.h"
#include "raw_fixture.h"
#include "support/ecma130_verifier.h"
#include "support/memory_disc.h"
#include "support/test_image.h"

namespace {

using raw_fixture::Bytes;

// One stored sector with its subchannel: 2352 + 96 = 2448 bytes, the step from one sector to the
// next in these images.
constexpr std::size_t stride = raw_2448_geometry.stride;

// Sectors of the fixture with 96 subchannel bytes after each.
Bytes image_with_subchannel(std::size_t sectors) {
    // The plain image is the reference for the interleaved one: sector n sits at n * 2352 here and
    // at n * 2448 in the result.
    const Bytes plain = raw_fixture::make_image(sectors);
    Bytes image;
    for (std::size_t n = 0; n < sectors; ++n) {
        const auto* sector = plain.data() + n * raw_sector::size;
        image.insert(image.end(), sector, sector + raw_sector::size);
        for (std::size_t i = 0; i < raw_sector::subchannel_size; ++i) {
            // The start value moves by 11 per sector, so subchannel bytes that end up behind the
            // wrong sector show. Sector 0 gets 0 to 95, sector 1 gets 11 to 106, sector 2 gets 22
            // to 117.
            image.push_back(static_cast<uint8_t>(n * 11 + i));
        }
    }
    return image;
}

TEST(Sector_geometry_2448, reads_and_writes_user_data_as_2352_and_keeps_the_subchannel) {
    const Bytes image = image_with_subchannel(5);
    raw_fixture::File_disc file(image);
    Disc_file_on_disk& disc = file.disc();

    Bytes user(3 * raw_sector::user_size);
    Sector::instance()->read_sectors(disc, raw_2448_geometry.sector_offset(1), 3, user.data(),
                                     "disc.bin", raw_2448_geometry);
    EXPECT_EQ(user, raw_fixture::user_bytes(raw_fixture::make_image(5), 1, 3));

    // The same change on the plain image gives the reference sectors.
    Bytes changed = user;
    changed[raw_sector::user_size + 7] ^= 0x5A;
    Sector::instance()->write_sectors(disc, raw_2448_geometry.sector_offset(1), 3, changed.data(),
                                      changed.size(), "disc.bin", raw_2448_geometry);
    raw_fixture::File_disc plain_file(raw_fixture::make_image(5));
    Sector::instance()->write_sectors(plain_file.disc(), raw_sector::size, 3, changed.data(),
                                      changed.size(), "disc.bin");
    const Bytes plain = plain_file.bytes();

    const Bytes after = file.bytes();
    ASSERT_EQ(after.size(), image.size());
    for (std::size_t n = 0; n < 5; ++n) {
        const auto* sector = after.data() + n * stride;
        EXPECT_TRUE(
            std::equal(sector, sector + raw_sector::size, plain.data() + n * raw_sector::size))
            << "sector " << n;
        EXPECT_TRUE(std::equal(sector + raw_sector::size, sector + stride,
                               image.data() + n * stride + raw_sector::size))
            << "subchannel " << n;
    }
    EXPECT_TRUE(ecma130::check_image(plain).empty());
}

TEST(Cue_sheet, is_recognised_by_its_commands_only) {
    const struct {
        const char* text;
        bool cue;
    } cases[] = {
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", true},
        {"\xEF\xBB\xBFREM GENRE Game\r\nfile \"a.bin\" binary\r\n track 01 mode2/2352\r\n", true},
        {"COMPOSER \"x\"\nFILE a.bin BINARY\nTRACK 01 MODE2/2352\n", true},  // CD-TEXT
        {"FILE \"a.bin\" BINARY\n", false},                                  // no track
        {"[CloneCD]\nVersion=3\n", false},
        {"hello world\nFILE x\nTRACK 01\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looks_like_cue_sheet(c.text), c.cue) << c.text;
    }
}

// A sheet as UTF-16 with its byte order mark, in either order, from UTF-8 text.
std::string utf16_sheet(const std::u16string& text, bool little_endian) {
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}

TEST(Cue_sheet, a_sheet_saved_as_utf16_reads_as_its_text) {
    const std::u16string sheet =
        u"FILE \"Korvane (\u00c9dition \U0001F3AE).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
        u"    INDEX 01 00:02:00\r\n";
    for (const bool little_endian : {true, false}) {
        const std::string bytes = utf16_sheet(sheet, little_endian);
        EXPECT_TRUE(looks_like_cue_sheet(bytes)) << little_endian;
        EXPECT_EQ(first_line_not_a_command(bytes), std::nullopt);
        const auto tracks = parse_cue_sheet(bytes);
        ASSERT_TRUE(tracks) << little_endian;
        EXPECT_EQ((*tracks)[0].file,
                  "Korvane (\xc3\x89"
                  "dition \xf0\x9f\x8e\xae).bin");
        EXPECT_EQ((*tracks)[0].start_frame, 150u);
        // A new image's sheet keeps the encoding: only the name changes.
        const std::u16string renamed =
            u"FILE \"New.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:02:00\r\n";
        EXPECT_EQ(cue_sheet_with_file_names(bytes, {"New.bin"}),
                  utf16_sheet(renamed, little_endian));
    }
    // Not UTF-16 after all (a lone surrogate): the bytes as they are, no sheet.
    const std::string broken = utf16_sheet(u"FILE a.bin BINARY\n", true) + "\x00\xD8";
    EXPECT_FALSE(looks_like_cue_sheet(broken));
}

TEST(Cue_sheet, a_sheet_that_cannot_be_read_names_its_first_line_that_is_no_command) {
    const struct {
        std::string sheet;
        std::optional<std::size_t> line;
    } cases[] = {
        {"FILE a.bin BINARY\nTRACK 01 MODE2/2352\n", std::nullopt},
        {"\xEF\xBB\xBF\n\r\n  \nREM x\nfile a.bin binary\n", std::nullopt},
        {"", std::nullopt},
        {"FILE a.bin BINARY\n\nTRAK 01\nNOPE\n", 3},
        {std::string("FILE a\0.bin BINARY\n", 19), 1},
        {"\vFILE a.bin BINARY\n", 1},
        {"[CloneCD]\n", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_line_not_a_command(c.sheet), c.line) << c.sheet;
    }
}

TEST(Cue_sheet, file_names_are_replaced_as_written_and_nothing_else) {
    const std::string sheet =
        "REM FILE \"not.bin\"\r\nFILE \"a b.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
        "    INDEX 01 00:00:00\r\n\tfile c.bin\tBINARY\r\n  TRACK 02 MODE2/2352\r\n";
    EXPECT_EQ(cue_file_names(sheet), (std::vector<std::string>{"a b.bin", "c.bin"}));
    EXPECT_EQ(cue_sheet_with_file_names(sheet, {"X (Track 01).bin", "X (Track 02).bin"}),
              "REM FILE \"not.bin\"\r\nFILE \"X (Track 01).bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
              "    INDEX 01 00:00:00\r\n\tfile \"X (Track 02).bin\"\tBINARY\r\n  TRACK 02 "
              "MODE2/2352\r\n");
}

TEST(Cue_sheet, gives_each_track_its_file_kind_and_start) {
    const auto tracks = parse_cue_sheet(
        "FILE \"Game (Track 1).bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n    INDEX 01 00:12:00\n");
    // Stops here on a failed parse, as the lines below dereference the result and index two
    // tracks.
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_EQ((*tracks)[0].kind, Cue_track::Kind::mode2_raw);
    EXPECT_EQ((*tracks)[0].file, "Game (Track 1).bin");
    EXPECT_EQ((*tracks)[0].start_frame, 0u);
    EXPECT_EQ((*tracks)[1].kind, Cue_track::Kind::audio);
    // INDEX 01 counts, not the pregap at INDEX 00: 12 seconds of 75 frames give 900, where
    // 00:10:00 would have given 750.
    EXPECT_EQ((*tracks)[1].start_frame, 12u * 75);
}

// Found by fuzzing: a FILE line that libcue read as an empty name once named the cue's folder.
// Names that are folders count as no name: none is opened, the sheet has no data track.
TEST(Cue_sheet, data_track_without_a_file_name_counts_as_no_data_track) {
    for (const char* name : {"\"\"", "/", ".", "..", "\"sub/\"", "\"./\""}) {
        krv_test::Temp_folder folder;
        // Makes "sub/" lead to a folder that exists, so the name is refused for being a folder and
        // not because nothing is there.
        std::filesystem::create_directory(folder / "sub");
        const std::string cue = folder
                                    .write_text("disc.cue", std::string("FILE ") + name +
                                                                " BINARY\n  TRACK 01 MODE2/2352\n"
                                                                "    INDEX 01 00:00:00\n")
                                    .string();
        EXPECT_EQ(krv_test::error_of([&] { resolve_image_source(cue); }),
                  cue_without_data_track_message(cue))
            << name;
    }
}

// Sheets travel between machines: a FILE written on Windows, or naming a place the sheet came
// from, is found beside the sheet by its last part (and in a folder where backslashes are the
// separators); one found nowhere names the place the sheet gives.
TEST(Cue_sheet, file_named_on_another_machine_is_found_beside_the_sheet) {
    const struct {
        const char* sheet;  // where the sheet lies
        const char* file;   // what its FILE says
        const char* found;  // the data track found; empty: none, the open message instead
    } cases[] = {
        {"disc.cue", "tracks\\K.bin", "tracks/K.bin"},
        {"disc.cue", "tracks\\k.BIN", "tracks/K.bin"},
        {"tracks/disc.cue", "C:\\Games\\Korvane\\K.bin", "tracks/K.bin"},
        {"tracks/disc.cue", "/home/player/games/K.bin", "tracks/K.bin"},
        {"tracks/disc.cue", "..\\old\\k.bin", "tracks/K.bin"},
        {"tracks/disc.cue", "D:/discs/K.bin", "tracks/K.bin"},
        {"tracks/disc.cue", "K.bin", "tracks/K.bin"},
        {"disc.cue", "C:\\Games\\Korvane\\missing.bin", ""},
        {"disc.cue", "other\\K.bin", ""},
        {"disc.cue", "tracks", ""},  // a folder is no track's file, wherever it is looked for
        {"disc.cue", "C:\\tracks", ""},
    };
    for (const auto& c : cases) {
        krv_test::Temp_folder folder;
        std::filesystem::create_directory(folder / "tracks");
        krv_test::write_file_bytes(folder / "tracks/K.bin", Bytes(10, 0));
        const std::string cue =
            folder
                .write_text(c.sheet, std::string("FILE \"") + c.file +
                                         "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                                         "    INDEX 01 00:00:00\r\n")
                .string();
        const std::filesystem::path sheet_folder = (folder / c.sheet).parent_path();
        if (*c.found != '\0') {
            EXPECT_EQ(resolve_image_source(cue).data_path, (folder / c.found).string()) << c.file;
        } else {
            EXPECT_EQ(krv_test::error_of([&] { resolve_image_source(cue); }),
                      cannot_open_message((sheet_folder / c.file).string()))
                << c.file;
        }
    }
}

// A sheet is small, but comments can take it past the first bytes a pick is probed with.
TEST(Cue_sheet, is_recognised_past_the_probe_when_comments_make_it_long) {
    krv_test::Temp_folder folder;
    krv_test::write_file_bytes(folder / "disc.bin", Bytes(10, 0));
    std::string sheet = "REM " + std::string(100, 'c') + "\n";
    while (sheet.size() < 100 * 1024) {
        sheet += sheet;
    }
    sheet += "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:02:00\n";
    const std::string cue = folder.write_text("disc.cue", sheet).string();
    const Image_source source = resolve_image_source(cue);
    EXPECT_EQ(source.form, &cue_sheet_form);
    EXPECT_EQ(source.data_path, (folder / "disc.bin").string());
    EXPECT_EQ(source.geometry.first_sector_offset, 2u * 75 * raw_sector::size);
}

TEST(Cue_sheet, data_track_after_an_audio_track_starts_where_its_index_says) {
    krv_test::Temp_folder folder;
    krv_test::write_file_bytes(folder / "disc.bin", Bytes(10, 0));
    folder.write_text("disc.cue",
                      "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 02 MODE2/2352\n    INDEX 01 00:04:00\n");
    const Image_source source = resolve_image_source((folder / "disc.cue").string());
    EXPECT_EQ(source.form, &cue_sheet_form);
    EXPECT_EQ(source.data_path, (folder / "disc.bin").string());
    EXPECT_EQ(source.geometry.first_sector_offset, 4u * 75 * raw_sector::size);
    EXPECT_EQ(format_description(source, Memory_disc({})),
              "cue sheet -> " + (folder / "disc.bin").string());
}

// Where chdman comes from, as the system has it: a Debian package, or MAME's chdman.exe put beside
// krvrand.exe (it is looked for there first, then in PATH).
TEST(Chd_message, names_where_chdman_comes_from_on_each_system) {
    EXPECT_EQ(chdman_needed_message(true, System_kind::posix),
              "Writing a CHD needs chdman (Debian package mame-tools); or choose --ppf or "
              "--output NEW.cue.");
    EXPECT_EQ(chdman_needed_message(true, System_kind::windows),
              "Writing a CHD needs chdman.exe beside krvrand.exe or on PATH; or choose --ppf or "
              "--output NEW.cue.");
    EXPECT_EQ(chdman_needed_message(false, System_kind::windows),
              "Writing a CHD needs chdman.exe beside krvrand.exe or on PATH; or choose Patch or "
              "New image.");
}

TEST(Free_space, a_folder_without_room_gets_the_message_in_whole_megabytes) {
    krv_test::Temp_folder folder;
    // More than any disk holds: the check must refuse it.
    const uint64_t needed = (uint64_t{1} << 62) + 1;
    EXPECT_EQ(
        krv_test::error_of([&] { require_free_space(folder.path(), {needed}, "my disc.chd"); }),
        "Not enough free space beside \"my disc.chd\": " + std::to_string((uint64_t{1} << 42) + 1) +
            " MB needed.");
    EXPECT_NO_THROW(require_free_space(folder.path(), {1, 1}, "my disc.chd"));
}

TEST(Free_space, every_file_takes_whole_blocks) {
    EXPECT_EQ(bytes_in_blocks({851424, 100}, 4096), (208u + 1u) * 4096);
    EXPECT_EQ(bytes_in_blocks({4096, 0, 1}, 4096), 2u * 4096);
    EXPECT_EQ(bytes_in_blocks({851424, 100}, 1), 851524u);
}

TEST(Chd_workspace, leftovers_of_killed_runs_go_and_those_of_running_jobs_stay) {
    krv_test::Temp_folder folder;
    // Process 1 always runs; no process has the id 999999999.
    for (const char* name : {".krv-chd-999999999-0", ".krv-chd-1-0", "keep"}) {
        std::filesystem::create_directories(folder / name);
        // Each folder gets a file, so removing the leftover has to work on a folder that isn't
        // empty.
        folder.write_text(std::string(name) + "/image.bin", "half");
    }
    // The number after the prefix is the owner's process id, and it decides: the folder of a dead
    // process goes, that of a live one stays. "keep" lacks the prefix and must not be touched.
    remove_leftover_workspaces(folder.path());
    EXPECT_FALSE(std::filesystem::exists(folder / ".krv-chd-999999999-0"));
    EXPECT_TRUE(std::filesystem::exists(folder / ".krv-chd-1-0" / "image.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "keep" / "image.bin"));
}

}  // namespace
