/*
 * Tests the resource pack from the byte cipher up to the archive that the program shares. The
 * cipher tests check single bytes, then whole files through encrypt, decrypt2 and decrypt. The
 * Resource tests write an enciphered zip, point set_pack_path at it and let get_instane decipher
 * and load it, after which entries are read by name. The path and the loaded pack are static
 * state, so the fixture resets them around each test. The last tests set no path and read the pack
 * that was built with the project.
 */
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "resource_fixtures.h"
#include "resources/pack_builder.h"
#include "resources/pack_cipher.h"
#include "resources/picture_loader.h"

namespace {

using krv_test::error_of;
using krv_test::read_file_bytes;
using krv_test::Temp_folder;
using krv_test::write_file_bytes;
using resource_fixtures::Bytes;
using resource_fixtures::bytes_of;
using resource_fixtures::drain;
using resource_fixtures::text_of;

// The characters that formatted stream input skips by default; a cipher that read its file with >>
// would lose them.
const Bytes whitespace = {' ', '\t', '\n', '\r', '\v', '\f'};

std::string load_error() {
    return error_of([] { Resource::get_instane(); });
}

// Resets on both sides, so a test neither inherits a pack from an earlier one nor leaves its own.
// TearDown runs before folder is destroyed, so no pack stays loaded past its folder.
class Resource_pack : public ::testing::Test {
  protected:
    void SetUp() override { Resource::reset_for_tests(); }
    void TearDown() override { Resource::reset_for_tests(); }

    Temp_folder folder;
};

TEST(Pack_cipher, every_byte_value_is_enciphered_and_comes_back) {
    std::set<uint8_t> images;
    for (int value = 0; value < 256; ++value) {
        const auto plain = static_cast<uint8_t>(value);
        const uint8_t enciphered = pack_cipher::encipher(plain);
        // The cast wraps the sum modulo 256, which is what lets decipher undo the addition for
        // large values too.
        EXPECT_EQ(enciphered,
                  static_cast<uint8_t>((plain ^ pack_cipher::xor_mask) + pack_cipher::offset));
        EXPECT_EQ(pack_cipher::decipher(enciphered), plain);
        images.insert(enciphered);
    }
    // 256 different results from 256 inputs mean that no two bytes share an image, so deciphering
    // is never ambiguous.
    EXPECT_EQ(images.size(), 256u);
    EXPECT_NE(pack_cipher::xor_mask, 0);
    EXPECT_NE(pack_cipher::offset, 0);
}

TEST(Pack_cipher, whitespace_bytes_survive_enciphering_and_deciphering) {
    Temp_folder folder;
    Bytes plain;
    // Four rounds of six whitespace bytes and an "x" give 28 bytes, with whitespace at the very
    // start as well as between other bytes.
    for (int round = 0; round < 4; ++round) {
        plain.insert(plain.end(), whitespace.begin(), whitespace.end());
        plain.push_back('x');
    }
    write_file_bytes(folder / "plain.bin", plain);
    encrypt(folder / "plain.bin", folder / "pack.dat");

    const Bytes enciphered = read_file_bytes(folder / "pack.dat");
    ASSERT_EQ(enciphered.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(enciphered[i], pack_cipher::encipher(plain[i])) << "byte " << i;
    }
    Bytes back = {'k', 'e', 'p', 't'};  // decrypt2 appends
    decrypt2(folder / "pack.dat", back);
    Bytes expected = {'k', 'e', 'p', 't'};
    expected.insert(expected.end(), plain.begin(), plain.end());
    EXPECT_EQ(back, expected);
}

// decrypt2 raises no error for a missing file and leaves the vector as it was, unlike encrypt,
// which throws.
TEST(Pack_cipher, missing_file_deciphers_to_nothing) {
    Temp_folder folder;
    Bytes bytes = {1, 2, 3};
    decrypt2(folder / "absent.dat", bytes);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
}

TEST(Pack_cipher, encrypt_of_missing_source_fails_and_writes_nothing) {
    Temp_folder folder;
    const auto source = folder / "absent.zip";
    try {
        encrypt(source, folder / "out.dat");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open the file: " + source.string());
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dat"));
}

TEST(Pack_cipher, decrypt_turns_b_zip_into_c_zip_in_the_working_directory) {
    Temp_folder folder;
    const Bytes plain = make_zip({{"About.txt", bytes_of("about\r\n")}});
    Bytes enciphered = plain;
    pack_cipher::encipher_all(enciphered);
    write_file_bytes(folder / "b.zip", enciphered);

    // decrypt takes no paths and works in the current directory. That directory belongs to the
    // whole process, so it is put back before anything is checked.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    decrypt();
    std::filesystem::current_path(before);
    EXPECT_EQ(read_file_bytes(folder / "c.zip"), plain);
}

TEST_F(Resource_pack, pack_built_by_encrypt_reads_back_entry_for_entry) {
    Bytes every_value(512);
    for (std::size_t i = 0; i < every_value.size(); ++i) {
        every_value[i] = static_cast<uint8_t>(i);
    }
    const std::vector<Zip_entry> entries = {
        {"randomizer.txt", bytes_of("<ui>\n  <widget/>\r\n</ui>\n")},
        {"About.txt", bytes_of("about \t\v\f")},
        {"icon.png", every_value},
        {"whitespace.bin", whitespace},
    };
    write_file_bytes(folder / "plain.zip", make_zip(entries));
    encrypt(folder / "plain.zip", folder / "randomizer.dat");
    // The path has to be set before the first get_instane, the call that loads the pack.
    Resource::set_pack_path(folder / "randomizer.dat");

    zip_file* pack = Resource::get_instane();
    ASSERT_NE(pack, nullptr);
    // A second call returns the same pointer: the pack is loaded once and kept.
    EXPECT_EQ(Resource::get_instane(), pack);
    for (const Zip_entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(pack->getinfo(entry.name).file_size, entry.bytes.size());
        EXPECT_EQ(drain(pack->open(entry.name)), text_of(entry.bytes));
    }
    EXPECT_EQ(drain(pack->open("ICON.PNG")), text_of(every_value));
}

TEST_F(Resource_pack, pack_with_a_comment_reads_back) {
    // The four-byte comment puts the end record 26 bytes before the end instead of 22, so the
    // reader has to search for its signature.
    const Bytes zip =
        resource_fixtures::with_comment(make_zip({{"About.txt", bytes_of("about")}}), "note");
    write_file_bytes(folder / "plain.zip", zip);
    encrypt(folder / "plain.zip", folder / "randomizer.dat");
    Resource::set_pack_path(folder / "randomizer.dat");
    EXPECT_EQ(drain(Resource::get_instane()->open("About.txt")), "about");
}

// With present false no file is written and plain is not used.
struct Bad_pack {
    const char* label;
    bool present;
    Bytes plain;  // enciphered before it is written
    const char* message;
};

TEST_F(Resource_pack, bad_packs_fail_with_their_message_and_leave_nothing_loaded) {
    const Bytes zip = make_zip({{"icon.png", bytes_of("picture")}});
    // The archive has no comment, so its last 22 bytes are the end record. Dropping all of them
    // removes the signature, while dropping one byte keeps the signature with a record of 21
    // bytes, hence the different messages.
    Bytes no_end_record = zip;
    no_end_record.resize(zip.size() - resource_fixtures::end_record_size);
    const std::vector<Bad_pack> cases = {
        {"no pack", false, {}, "bad zip"},
        {"empty pack", true, {}, "bad zip"},
        {"no end record", true, no_end_record, "didn't find end of central directory signature"},
        {"end record cut", true, Bytes(zip.begin(), zip.end() - 1), "bad zip"},
    };
    for (const Bad_pack& bad : cases) {
        SCOPED_TRACE(bad.label);
        // The round before ended with a good pack loaded; without the reset get_instane would
        // return that one and no error would appear.
        Resource::reset_for_tests();
        const auto path = folder / "randomizer.dat";
        std::filesystem::remove(path);
        if (bad.present) {
            Bytes enciphered = bad.plain;
            pack_cipher::encipher_all(enciphered);
            write_file_bytes(path, enciphered);
        }
        Resource::set_pack_path(path);
        EXPECT_EQ(load_error(), bad.message);
        EXPECT_EQ(load_error(), bad.message);  // nothing was kept from the failed load

        // Once a good pack is there, the next call loads it.
        Bytes enciphered = zip;
        pack_cipher::encipher_all(enciphered);
        write_file_bytes(path, enciphered);
        EXPECT_EQ(Resource::get_instane()->read("icon.png"), "picture");
    }
}

TEST_F(Resource_pack, missing_and_damaged_entries_give_their_messages) {
    Bytes zip = make_zip({{"About.txt", bytes_of(std::string(2000, 'a'))}});
    constexpr std::size_t first_data = 30 + 9;  // local header and "About.txt"
    // The data start at 39, so the bytes at 42 and 43 are flipped. This happens before
    // enciphering, so the pack deciphers to exactly this damaged zip, with its directory intact.
    zip[first_data + 3] ^= 0xFF;
    zip[first_data + 4] ^= 0xFF;
    pack_cipher::encipher_all(zip);
    write_file_bytes(folder / "randomizer.dat", zip);
    Resource::set_pack_path(folder / "randomizer.dat");

    zip_file* pack = Resource::get_instane();
    EXPECT_EQ(error_of([&] { pack->open("randomizer.txt"); }), "not found");
    // The name in lower case still finds About.txt, so the error comes from the damaged data and
    // not from the lookup.
    EXPECT_EQ(error_of([&] { pack->open("about.txt"); }), "file couldn't be read");
}

TEST_F(Resource_pack, project_pack_sits_next_to_the_executable_with_its_icon) {
    // equivalent compares the files themselves, not how the paths are spelled, and needs them to
    // exist.
    EXPECT_TRUE(std::filesystem::equivalent(
        Resource::pack_path(),
        std::filesystem::path(KRV_BIN_DIR) / "Resources" / "randomizer.dat"));
    Picture icon;
    ASSERT_TRUE(load_picture(*Resource::get_instane(), "ICON.PNG", icon));
    EXPECT_GE(icon.width, 64);
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width * icon.height * 4));
}

// The About layout is built with the project's version in it, the same text the window sets.
TEST_F(Resource_pack, project_pack_about_layout_carries_the_version) {
    const std::string about = drain(Resource::get_instane()->open("About.txt"));
    // The version is written out here, so this line has to change whenever the project's version
    // does.
    EXPECT_NE(about.find("<string>0.8.4</string>"), std::string::npos);
    EXPECT_EQ(about.find('@'), std::string::npos);
}

}  // namespace
