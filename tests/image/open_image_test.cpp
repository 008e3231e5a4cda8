// Opening and checking the image: which files pass, and the exact messages of those that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "image/disc_image.h"
#include "support/test_image.h"

namespace {

using krv_test::Bytes;
using krv_test::running_as_root;
using krv_test::Temp_folder;

// Builds small files in a fresh temporary folder, opens them with open_krv_bin and compares the
// outcome with exact text. open_message turns each attempt into a string, empty for success, so
// that passing and failing files share one comparison. The table open_cases drives the
// parameterized test: a row prepares the file, then both access kinds are tried on it. The
// remaining tests start from smallest_game_file and cover single bytes of the name, UTF-8 paths,
// reads and writes through the opened disc, and locks.
constexpr std::size_t check_offset = 51897;
const std::string check_text = "ZEBQ_473.82";

// The smallest file that passes: the name ends at byte 51907.
Bytes smallest_game_file() {
    // 51897 + 11 gives 51908 bytes, so the last valid index is 51907. The filler is nonzero, which
    // lets later tests see a byte turn to 0 or 0x11.
    Bytes bytes(check_offset + check_text.size(), 0x5A);
    std::copy(check_text.begin(), check_text.end(), bytes.begin() + check_offset);
    return bytes;
}

// Returns the error text, or an empty string when the open succeeds. The disc is local to the try
// block, so it is closed before the caller opens the same path again. Only std::runtime_error is
// caught; another exception type escapes and fails the test.
std::string open_message(const std::string& path, Image_access access) {
    try {
        const auto image = open_krv_bin(path, access);
        EXPECT_NE(image, nullptr);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

std::string not_game(const std::string& path) {
    return "The file: \"" + path + "\" is not Korvane Image File!!";
}

std::string cannot_open(const std::string& path) {
    return "Cannot open the file: " + path;
}

std::string not_regular(const std::string& path) {
    return "The file: \"" + path + "\" is not a regular file.";
}

// One row of the table. The members are plain function pointers, so the lambdas in the rows must
// not capture anything.
struct Open_case {
    const char* name;
    // Makes the file (or not) at path; returns false to skip the case on this system.
    bool (*prepare)(const std::filesystem::path& path);
    // The expected texts are functions of the path because the temporary folder is known only when
    // the test runs.
    std::string (*read_write_message)(const std::string& path);
    std::string (*read_only_message)(const std::string& path);
};

// Stands for success in a row: it ignores the path and gives the empty string that open_message
// returns when nothing is thrown.
std::string passes(const std::string&) {
    return "";
}

bool write_game_file(const std::filesystem::path& path) {
    krv_test::write_file_bytes(path, smallest_game_file());
    return true;
}

// Each row gives the name, the preparation, then the message for read_write and the one for
// read_only, in that order. Only read_only_file expects different results for the two.
const Open_case open_cases[] = {
    {"game_file", write_game_file, passes, passes},
    {"missing_file", [](const std::filesystem::path&) { return true; }, cannot_open, cannot_open},
    {"folder",
     [](const std::filesystem::path& path) { return std::filesystem::create_directory(path); },
     not_regular, not_regular},
    {"empty_file",
     [](const std::filesystem::path& path) {
         krv_test::write_file_bytes(path, {});
         return true;
     },
     not_game, not_game},
    {"file_of_51907_bytes",
     [](const std::filesystem::path& path) {
         Bytes bytes = smallest_game_file();
         // Drops the final '2' of the name, leaving 51907 bytes with the last index at 51906.
         bytes.pop_back();
         krv_test::write_file_bytes(path, bytes);
         return true;
     },
     not_game, not_game},
    {"name_in_lower_case",
     [](const std::filesystem::path& path) {
         Bytes bytes = smallest_game_file();
         bytes[check_offset] = 'z';
         krv_test::write_file_bytes(path, bytes);
         return true;
     },
     not_game, not_game},
    // Root may write any file, so the permission cases only mean something for other users.
    {"read_only_file",
     [](const std::filesystem::path& path) {
         // The content has to be written first, since the permissions set next would refuse the
         // write to an ordinary user.
         write_game_file(path);
         std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
         return !running_as_root();
     },
     cannot_open, passes},
    {"unreadable_file",
     [](const std::filesystem::path& path) {
         write_game_file(path);
         std::filesystem::permissions(path, std::filesystem::perms::none);
         return !running_as_root();
     },
     cannot_open, cannot_open},
};

class Open_image : public testing::TestWithParam<Open_case> {};

TEST_P(Open_image, gives_the_expected_message_for_each_access) {
    const Open_case& c = GetParam();
    Temp_folder folder;
    const std::filesystem::path path = folder / "image.bin";
    // The preparation runs even for a case that is then skipped, because its return value is what
    // decides.
    if (!c.prepare(path)) {
        GTEST_SKIP() << "file permissions do not bind this user";
    }
    // Unreadable files have nothing to compare afterwards.
    std::optional<Bytes> before;
    // When the read throws, before stays empty and the comparison at the end is left out.
    try {
        before = krv_test::read_file_bytes(path);
    } catch (const std::runtime_error&) {
    }

    // Both opens come before the final comparison, so it covers a change made by either of them.
    EXPECT_EQ(open_message(path.string(), Image_access::read_write),
              c.read_write_message(path.string()));
    EXPECT_EQ(open_message(path.string(), Image_access::read_only),
              c.read_only_message(path.string()));
    if (before) {
        EXPECT_EQ(krv_test::read_file_bytes(path), *before) << "a check never changes the image";
    }
}

// The generator makes the row's name the end of the test name. GoogleTest accepts only letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, Open_image, testing::ValuesIn(open_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every one of the 11 checked bytes matters.
TEST(Open_image_check, one_changed_byte_in_the_name_fails) {
    Temp_folder folder;
    const std::filesystem::path path = folder / "image.bin";
    for (std::size_t i = 0; i < check_text.size(); ++i) {
        SCOPED_TRACE(i);
        // A new copy for each round keeps exactly one byte wrong; reusing the buffer would pile up
        // the changes.
        Bytes bytes = smallest_game_file();
        // Flipping the lowest bit always gives a different byte: 'Z' (0x5A) becomes 0x5B, and '3'
        // becomes '2'.
        bytes[check_offset + i] ^= 0x01;
        krv_test::write_file_bytes(path, bytes);
        EXPECT_EQ(open_message(path.string(), Image_access::read_write), not_game(path.string()));
    }
}

TEST(Open_image_check, bytes_around_the_name_do_not_matter) {
    Temp_folder folder;
    const std::filesystem::path path = folder / "image.bin";
    Bytes bytes = smallest_game_file();
    // Byte 51896 becomes 0 and one more byte is added at 51908, so both neighbours of the name
    // differ from the filler and the file is longer than the minimum.
    bytes[check_offset - 1] = 0;
    bytes.push_back(0);
    krv_test::write_file_bytes(path, bytes);
    EXPECT_EQ(open_message(path.string(), Image_access::read_write), "");
}

TEST(Open_image_check, the_path_is_taken_as_utf8) {
    Temp_folder folder;
    const std::string name = "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.bin";  // "été 日.bin"
    const std::string path = folder.text() + "/" + name;
    // A path built from char8_t text is read as UTF-8 whatever the locale, so the file is created
    // independently of the conversion being tested.
    krv_test::write_file_bytes(std::filesystem::path(std::u8string(path.begin(), path.end())),
                               smallest_game_file());
    EXPECT_EQ(open_message(path, Image_access::read_write), "");
    // The added letter names a file that does not exist, and the message must repeat the non-ASCII
    // bytes unchanged.
    EXPECT_EQ(open_message(path + "x", Image_access::read_write), cannot_open(path + "x"));
}

TEST(Open_image_check, the_disc_opened_reads_the_image_and_writes_only_when_asked) {
    Temp_folder folder;
    const std::filesystem::path path = folder / "image.bin";
    const Bytes bytes = smallest_game_file();
    krv_test::write_file_bytes(path, bytes);
    const uint8_t byte[] = {0x11};

    auto reader = open_krv_bin(path.string(), Image_access::read_only);
    EXPECT_EQ(reader->size(), bytes.size());
    // 11 bytes, the length of check_text; the span passed to read_at takes its length from this
    // array.
    uint8_t text[11];
    ASSERT_TRUE(reader->read_at(check_offset, text));
    EXPECT_EQ(std::string(text, text + sizeof text), check_text);
    // Only 5 bytes remain from this offset but 11 are asked for, so the read must fail as a whole.
    EXPECT_FALSE(reader->read_at(bytes.size() - 5, text)) << "a read past the end fails";
    EXPECT_FALSE(reader->write_at(0, byte)) << "opened for reading only";

    // The reader is still open here: opening for writing takes no lock that would conflict with
    // it.
    auto writer = open_krv_bin(path.string(), Image_access::read_write);
    ASSERT_TRUE(writer->write_at(0, byte));
    ASSERT_TRUE(writer->sync());
    // Byte 0 held the filler 0x5A, so 0x11 can only come from the write.
    EXPECT_EQ(krv_test::read_file_bytes(path)[0], 0x11);
}

TEST(Open_image_check, an_exclusive_lock_excludes_every_other_lock_until_the_disc_ends) {
    Temp_folder folder;
    const std::filesystem::path path = folder / "image.bin";
    krv_test::write_file_bytes(path, smallest_game_file());
    {
        // These discs live in one process, so locks must conflict between separate opens of the
        // file, not merely between processes. The inner scope ends the shared locks by destroying
        // their discs.
        auto first = open_krv_bin(path.string(), Image_access::read_only);
        auto second = open_krv_bin(path.string(), Image_access::read_only);
        EXPECT_TRUE(first->try_lock(Lock_kind::shared));
        EXPECT_TRUE(second->try_lock(Lock_kind::shared)) << "readers share the image";
        auto writer = open_krv_bin(path.string(), Image_access::read_write);
        // try_lock reports the conflict with false instead of waiting for the readers.
        EXPECT_FALSE(writer->try_lock(Lock_kind::exclusive));
    }
    auto writer = open_krv_bin(path.string(), Image_access::read_write);
    EXPECT_TRUE(writer->try_lock(Lock_kind::exclusive)) << "the readers' locks ended with them";
    // Opening still succeeds while the exclusive lock is held; only the request for a lock is
    // refused.
    auto reader = open_krv_bin(path.string(), Image_access::read_only);
    EXPECT_FALSE(reader->try_lock(Lock_kind::shared));
}

}  // namespace
