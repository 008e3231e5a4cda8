/*
 * Exercises zip_file on archives built in memory, so no file on disk is needed. Most tests load
 * the shared archive from sample_zip, fetch entries with open, read or take_entry, and compare
 * them with the lists they were built from. All entries of one zip_file come through a shared
 * stream, so a caller must drain what open returns before opening the next entry, or the rest ends
 * up in front of it. The failure tests alter copies of a good archive and check the exact error
 * text, then what the object still holds afterwards.
 */
#include "resources/zip_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "resource_fixtures.h"
#include "resources/pack_builder.h"

namespace {

using resource_fixtures::Bytes;
using resource_fixtures::bytes_of;
using resource_fixtures::drain;
using resource_fixtures::text_of;

std::vector<Zip_entry> sample_entries() {
    // 768 bytes, each value from 0 to 255 three times, so a reader that stops at a zero byte or
    // translates newlines would return different contents.
    Bytes every_value;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) {
            every_value.push_back(static_cast<uint8_t>(value));
        }
    }
    Bytes large;  // spans several read chunks
    uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1103515245u + 12345u;
        // Every seventh byte comes from the top of the generator's state, the rest cycle through
        // 'a' to 'm'. The fixed seed makes the 100000 bytes the same on each run.
        large.push_back(static_cast<uint8_t>(i % 7 == 0 ? state >> 24 : 'a' + i % 13));
    }
    // The order matters: the first test expects entries() to list the names in this sequence. The
    // whitespace entry would come back empty from a reader that skips blanks.
    return {
        {"randomizer.txt", bytes_of("<ui>\n\t<widget name=\"RadioButton1\"/>\r\n</ui>\n")},
        {"About.txt", bytes_of("<ui version=\"4.0\">about</ui>")},
        {"icon.png", every_value},
        {"empty.txt", {}},
        {"whitespace.txt", bytes_of(" \t\n\r\v\f \t\n\r\v\f")},
        {"pictures/large.bin", large},
    };
}

// Made once: deflating the large entry is the slow part.
const Bytes& sample_zip() {
    static const Bytes zip = make_zip(sample_entries());
    return zip;
}

// The stream from open is drained before read fetches the same entry, so no leftover bytes can mix
// into the next comparison. The trace names the entry when a check fails.
void expect_entries(zip_file& archive, const std::vector<Zip_entry>& entries) {
    for (const Zip_entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(archive.getinfo(entry.name).file_size, entry.bytes.size());
        EXPECT_EQ(drain(archive.open(entry.name)), text_of(entry.bytes));
        EXPECT_EQ(archive.read(entry.name), text_of(entry.bytes));
    }
}

// The whole message is compared, so a changed wording fails the test as much as a different error
// does.
void expect_error(const std::function<void()>& action, const std::string& message) {
    EXPECT_EQ(krv_test::error_of(action), message);
}

TEST(Zip_file, every_entry_reads_back_with_its_size_and_bytes) {
    const auto entries = sample_entries();
    zip_file archive;
    archive.load(sample_zip());
    expect_entries(archive, entries);

    std::vector<std::string> names;
    for (const zip_entry_info& entry : archive.entries()) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"randomizer.txt", "About.txt", "icon.png", "empty.txt",
                                        "whitespace.txt", "pictures/large.bin"}));
}

TEST(Zip_file, entries_opened_one_after_the_other_give_each_caller_its_own_bytes) {
    zip_file archive;
    archive.load(sample_zip());
    // Each result is copied into a string before the next open, because the stream is shared.
    // Opening the first name again shows that an entry is not used up by reading it.
    const std::string first = drain(archive.open("randomizer.txt"));
    const std::string second = drain(archive.open("About.txt"));
    const std::string third = drain(archive.open("randomizer.txt"));
    EXPECT_EQ(first, "<ui>\n\t<widget name=\"RadioButton1\"/>\r\n</ui>\n");
    EXPECT_EQ(second, "<ui version=\"4.0\">about</ui>");
    EXPECT_EQ(third, first);
}

TEST(Zip_file, bytes_left_unread_stay_in_front_of_the_next_entry) {
    zip_file archive;
    archive.load(sample_zip());
    std::istream& stream = archive.open("About.txt");
    std::string word(4, '\0');
    // An unformatted read takes exactly four characters, the blank after "<ui" included. The other
    // bytes of About.txt stay in the stream, and the next open puts the whitespace entry behind
    // them.
    stream.read(word.data(), 4);
    EXPECT_EQ(word, "<ui ");
    EXPECT_EQ(drain(archive.open("whitespace.txt")),
              "version=\"4.0\">about</ui> \t\n\r\v\f \t\n\r\v\f");
}

TEST(Zip_file, names_match_without_regard_to_ascii_case) {
    zip_file archive;
    archive.load(sample_zip());
    // None of these names is the empty entry, so an empty result below can only mean that the
    // lookup led to the wrong bytes.
    for (const char* name :
         {"icon.png", "ICON.PNG", "Icon.Png", "ABOUT.TXT", "Pictures/Large.BIN"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(archive.getinfo(name));
        EXPECT_FALSE(drain(archive.open(name)).empty());
    }
    EXPECT_EQ(drain(archive.open("ICON.PNG")), archive.read("icon.png"));
}

TEST(Zip_file, missing_entry_is_not_found) {
    zip_file archive;
    archive.load(sample_zip());
    // Near misses of real names: a prefix, a file without its folder, the empty name and a folder
    // alone. A lookup has to match the whole stored name.
    for (const char* name : {"missing.png", "icon.pn", "large.bin", "", "pictures/"}) {
        SCOPED_TRACE(name);
        expect_error([&] { archive.getinfo(name); }, "not found");
        expect_error([&] { archive.open(name); }, "not found");
        expect_error([&] { archive.read(name); }, "not found");
    }
}

TEST(Zip_file, comment_is_stripped_before_opening) {
    const auto entries = sample_entries();
    const Bytes& zip = sample_zip();
    // Two of the comments contain the end record's own signature, which a search from the back
    // meets before the real one. The third is nothing but that signature, with no room behind it
    // for the rest of a record. The 1000-byte comment puts the real record far from the end of the
    // file.
    const std::vector<std::string> comments = {
        "made by hand",
        std::string("holds PK\x05\x06", 10) + " a signature of its own and more",
        std::string("PK\x05\x06", 4),
        std::string(1000, 'c'),
    };
    for (const std::string& comment : comments) {
        SCOPED_TRACE(comment);
        zip_file archive;
        archive.load(resource_fixtures::with_comment(zip, comment));
        expect_entries(archive, entries);
    }
}

struct Bad_archive {
    const char* label;
    Bytes bytes;
    const char* message;
};

// Takes the bytes by value, so the shared sample archive stays intact; at() throws if the position
// lies outside the archive.
Bytes changed(Bytes bytes, std::size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

std::vector<Bad_archive> bad_archives() {
    const Bytes& zip = sample_zip();
    // Holds because the sample archive carries no comment: its end record is the last thing in it.
    const std::size_t end_record = zip.size() - resource_fixtures::end_record_size;
    constexpr std::size_t central_directory_offset = 16;
    const Bytes text = bytes_of("just some text, no archive at all");
    Bytes junk_record = bytes_of("some text PK");
    junk_record.insert(junk_record.end(), {5, 6});
    // Two signature bytes end the text and two more follow, then 18 bytes of 0xFF fill the record
    // up to 22. The signature is therefore found, and the load has to fail on the fields instead.
    junk_record.resize(junk_record.size() + 18, 0xFF);
    return {
        {"empty", {}, "bad zip"},
        {"plain text", text, "didn't find end of central directory signature"},
        {"three bytes", {'P', 'K', 5}, "didn't find end of central directory signature"},
        {"end record signature broken", changed(zip, end_record + 2, 7),
         "didn't find end of central directory signature"},
        {"end record cut short", Bytes(zip.begin(), zip.end() - 4), "bad zip"},
        {"end record of junk", junk_record, "bad zip"},
        {"central directory offset wrong",
         changed(zip, end_record + central_directory_offset, 0x77), "bad zip"},
        {"enciphered bytes",
         [&] {
             Bytes scrambled = zip;
             for (uint8_t& byte : scrambled) {
                 // XOR changes every byte, so the signatures the archive had are gone from their
                 // places.
                 byte = static_cast<uint8_t>(byte ^ 0x5A);
             }
             return scrambled;
         }(),
         "didn't find end of central directory signature"},
    };
}

TEST(Zip_file, unreadable_archives_fail_with_their_message) {
    for (const Bad_archive& bad : bad_archives()) {
        SCOPED_TRACE(bad.label);
        zip_file archive;
        expect_error([&] { archive.load(bad.bytes); }, bad.message);
        // Nothing of a failed archive remains.
        expect_error([&] { archive.getinfo("icon.png"); }, "not found");
        EXPECT_TRUE(archive.entries().empty());
    }
}

TEST(Zip_file, failed_load_drops_the_archive_loaded_before) {
    zip_file archive;
    archive.load(sample_zip());
    // An empty buffer is enough to fail, and the entries of the first load must not survive it.
    expect_error([&] { archive.load({}); }, "bad zip");
    expect_error([&] { archive.getinfo("icon.png"); }, "not found");
}

struct Damage {
    const char* label;
    // Edits the archive in place. Some of these functions hold references to the test's local
    // variables, so they must not outlive it.
    std::function<void(Bytes&)> apply;
};

// Lowest byte first: 78 56 34 12 gives 0x12345678. There is no range check, so four bytes must
// exist from the given position.
uint32_t read_le32(const Bytes& bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 bytes[at + 3] << 24);
}

TEST(Zip_file, damaged_entry_cannot_be_read) {
    // The first entry's local header sits at offset 0; its data follow the name.
    constexpr std::size_t local_header_size = 30;
    constexpr std::size_t central_directory_offset = 16;  // in the end record
    // Raising this length from 14 to 17 makes the data seem to start three bytes late, while the
    // central directory still looks right.
    constexpr std::size_t local_name_length_offset = 26;
    constexpr std::size_t central_crc_offset = 16;  // in a central directory header
    constexpr std::size_t central_compressed_size_offset = 20;
    const std::string name = "randomizer.txt";
    const std::vector<Zip_entry> entries = {
        {name, bytes_of(std::string(4000, 'x') + "compressible text " + std::string(4000, 'y'))},
        {"About.txt", bytes_of("about")},
    };
    const Bytes zip = make_zip(entries);
    // 30 + 14 = 44 for this name, so the first damage hits bytes 49 and 50, inside the compressed
    // data.
    const std::size_t data = local_header_size + name.size();
    const std::vector<Damage> damages = {
        {"compressed data",
         [&](Bytes& z) {
             z[data + 5] ^= 0xFF;
             z[data + 6] ^= 0xFF;
         }},
        {"local header name length", [](Bytes& z) { z[local_name_length_offset] += 3; }},
        {"compressed size",
         [&](Bytes& z) {
             // The 22 bytes of the end record close the archive. Its offset field leads to the
             // central directory, whose first header belongs to the first entry.
             const std::size_t central = read_le32(z, z.size() - 22 + central_directory_offset);
             // Changes the low byte alone; nothing is borrowed from the next one.
             z[central + central_compressed_size_offset] -= 16;
         }},
        {"checksum",
         [&](Bytes& z) {
             const std::size_t central = read_le32(z, z.size() - 22 + central_directory_offset);
             // One flipped bit in the stored CRC leaves the data itself whole, so only a
             // comparison of checksums can notice it.
             z[central + central_crc_offset] ^= 0x01;
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        // A fresh copy for each case keeps the damages from adding up.
        Bytes broken = zip;
        damage.apply(broken);
        zip_file archive;
        archive.load(broken);
        // None of the damages touches the uncompressed size, and loading does not look into the
        // entries, so the failure shows only when the entry is opened.
        EXPECT_EQ(archive.getinfo(name).file_size, entries[0].bytes.size());
        expect_error([&] { archive.open(name); }, "file couldn't be read");
        expect_error([&] { archive.read(name); }, "file couldn't be read");
        // The shared stream is as it was: the next entry comes out alone.
        EXPECT_EQ(drain(archive.open("About.txt")), "about");
    }
}

}  // namespace

// Unlike open, take_entry must return the entry alone. One character of About.txt is consumed and
// the rest left in the stream, yet none of it may show up in front of the next result, not even
// when that entry is empty.
TEST(Zip_file, take_entry_ignores_bytes_an_earlier_caller_left_unread) {
    zip_file archive;
    archive.load(sample_zip());
    char first = 0;
    archive.open("About.txt").get(first);
    EXPECT_EQ(take_entry(archive, "randomizer.txt"),
              "<ui>\n\t<widget name=\"RadioButton1\"/>\r\n</ui>\n");
    EXPECT_EQ(take_entry(archive, "empty.txt"), "");
    expect_error([&] { take_entry(archive, "missing.txt"); }, "not found");
}
