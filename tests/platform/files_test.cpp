// The platform's file calls where a fault would not show in the jobs' own tests: offsets past
// 4 GiB, what a path names, exclusive creation, renames over a file and the locks.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::Bytes;
using krv_test::Temp_folder;

// Tries the platform's file calls on real files, links, a FIFO and folders, each test in its own
// temporary folder. Failures are expected as return values: a handle that is not open, false, an
// empty optional or a result code. Contents are mostly read back through the test helpers, so that
// a call is not judged by its own word alone. The constant is 2^32, the first offset that 32 bits
// cannot hold; it is computed in 64 bits because shifting a 32-bit value by 32 is undefined.
constexpr uint64_t four_gib = uint64_t{1} << 32;

TEST(Platform_files, offsets_past_four_gib_reach_their_own_bytes) {
    Temp_folder folder;
    const fs::path path = folder / "big.bin";
    krv_test::write_file_bytes(path, Bytes(16, 0x11));
    const File_handle file = open_existing(path, Open_mode::read_write);
    ASSERT_TRUE(file.is_open());
    // One run across the 4 GiB line and one past it: a 32-bit offset would land near the start.
    const Bytes across = {1, 2, 3, 4, 5, 6};
    const Bytes past = {9, 8, 7};
    // The run covers offsets 4294967293 to 4294967298: bytes 1, 2, 3 lie below the line and 4, 5,
    // 6 from it on.
    ASSERT_TRUE(file.write_at(four_gib - 3, across));
    ASSERT_TRUE(file.write_at(four_gib + 4096, past));
    // The size is the end of the last run, 4294971395, although only 25 bytes were written. Cut to
    // 32 bits, the second offset would be 4096 and the file would end at 4294967299.
    EXPECT_EQ(file.size(), static_cast<int64_t>(four_gib + 4096 + past.size()));

    Bytes read_across(across.size());
    Bytes read_past(past.size());
    ASSERT_TRUE(file.read_at(four_gib - 3, read_across));
    ASSERT_TRUE(file.read_at(four_gib + 4096, read_past));
    EXPECT_EQ(read_across, across);
    EXPECT_EQ(read_past, past);
    Bytes start(16);
    ASSERT_TRUE(file.read_at(0, start));
    EXPECT_EQ(start, Bytes(16, 0x11));
    // A read that runs past the end fails instead of coming back short.
    Bytes beyond(8);
    // Three bytes are left from this offset and eight are asked for.
    EXPECT_FALSE(file.read_at(four_gib + 4096, beyond));
}

TEST(Platform_files, file_kind_says_what_a_path_names) {
    Temp_folder folder;
    const fs::path regular = folder.write_text("file.txt", "x");
    fs::create_symlink(regular, folder / "link");
    // The link's target is never created. The kind is that of what a link leads to, so this one
    // counts as missing even though the link itself exists.
    fs::create_symlink(folder / "gone", folder / "dangling");
    fs::create_directory(folder / "sub");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    const struct {
        fs::path path;
        File_kind kind;
    } cases[] = {
        {regular, File_kind::regular},
        {folder / "link", File_kind::regular},
        {folder / "dangling", File_kind::missing},
        {folder / "missing", File_kind::missing},
        {folder / "sub", File_kind::other},
        {folder / "fifo", File_kind::stream},
        {"/dev/null", File_kind::stream},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_kind(c.path), c.kind) << c.path;
    }
    // Only a regular file opens as one; the FIFO without a writer must not block the open.
    EXPECT_TRUE(open_existing(folder / "link", Open_mode::read).is_open());
    EXPECT_FALSE(open_existing(folder / "fifo", Open_mode::read).is_open());
    // On POSIX a plain read-only open of a folder succeeds, so the refusal needs a check of the
    // kind.
    EXPECT_FALSE(open_existing(folder / "sub", Open_mode::read).is_open());
}

TEST(Platform_files, create_new_never_takes_an_existing_name) {
    Temp_folder folder;
    const fs::path taken = folder.write_text("taken", "old");
    // The flag is carried from call to call: it starts false, must become true for the taken name,
    // and must be set back to false by the next failure, which has another cause.
    bool name_taken = false;

    EXPECT_FALSE(create_new(taken, 0644, name_taken).is_open());
    EXPECT_TRUE(name_taken);
    EXPECT_EQ(krv_test::read_file_text(taken), "old");

    // The parent folder is missing, so the creation fails without the name being taken.
    EXPECT_FALSE(create_new(folder / "no-folder" / "x", 0644, name_taken).is_open());
    EXPECT_FALSE(name_taken);

    File_handle made = create_new(folder / "fresh", 0640, name_taken);
    ASSERT_TRUE(made.is_open());
    EXPECT_FALSE(name_taken);
    ASSERT_TRUE(made.write_all(Bytes{'n', 'e', 'w'}));
    // Closed before the file is read back, and the result is checked because some systems report a
    // write error only at the close.
    ASSERT_TRUE(made.close());
    EXPECT_EQ(krv_test::read_file_text(folder / "fresh"), "new");
}

TEST(Platform_files, replace_name_puts_the_new_file_in_place_of_the_old) {
    Temp_folder folder;
    const fs::path target = folder.write_text("target", "old");
    const fs::path made = folder.write_text("made", "new");
    ASSERT_TRUE(replace_name(made, target));
    EXPECT_EQ(krv_test::read_file_text(target), "new");
    EXPECT_FALSE(fs::exists(made));
    // A rename whose source is missing must fail and leave the target's contents alone.
    EXPECT_FALSE(replace_name(folder / "missing", target));
    EXPECT_EQ(krv_test::read_file_text(target), "new");
}

TEST(Platform_files, read_some_reads_to_the_end) {
    Temp_folder folder;
    const fs::path path = folder.write_text("text", "abcdef");
    const File_handle file = open_existing(path, Open_mode::read);
    std::string got;
    // Smaller than the six-byte text, so the loop needs more than one call and the pieces must
    // join without a gap or a repeat.
    uint8_t chunk[4];
    int64_t count = 0;
    while ((count = file.read_some(chunk)) > 0) {
        got.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(count));
    }
    // The loop also ends on a negative count, so this tells the end of the file from a failed
    // read.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(got, "abcdef");
}

TEST(Platform_files, a_lock_keeps_out_what_it_must_and_ends_with_its_handle) {
    Temp_folder folder;
    const fs::path path = folder.write_text("image.bin", "data");
    const struct {
        Lock_kind first;
        Lock_kind second;
        bool second_gets_it;
    } cases[] = {
        {Lock_kind::exclusive, Lock_kind::exclusive, false},
        {Lock_kind::exclusive, Lock_kind::shared, false},
        {Lock_kind::shared, Lock_kind::exclusive, false},
        {Lock_kind::shared, Lock_kind::shared, true},
    };
    for (const auto& c : cases) {
        // Each handle comes from its own open, since the test needs two holders that compete
        // within one process.
        File_handle first = open_existing(path, Open_mode::read_write);
        const File_handle second = open_existing(path, Open_mode::read_write);
        ASSERT_TRUE(try_lock(first, c.first));
        // A refused lock has to come back as false at once; a call that waited would hang here, as
        // the first handle is still open.
        EXPECT_EQ(try_lock(second, c.second), c.second_gets_it)
            << static_cast<int>(c.first) << " then " << static_cast<int>(c.second);
        // The lock never stops reads and writes through another handle of this process.
        Bytes bytes(4);
        EXPECT_TRUE(second.read_at(0, bytes));
        EXPECT_TRUE(second.write_at(0, bytes));
        first.close();
        // Closing the first handle must release its lock. In the shared and shared case the second
        // handle already holds a shared lock, and this call turns it into an exclusive one.
        EXPECT_TRUE(try_lock(second, Lock_kind::exclusive));
    }
}

TEST(Platform_files, free_blocks_answer_for_a_folder_and_not_for_a_missing_one) {
    Temp_folder folder;
    const auto space = free_blocks(folder.path());
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->available, 0u);
    // A block is what the file system hands out: never less than a disk's sector.
    EXPECT_GE(space->block_size, 512u);
    EXPECT_FALSE(free_blocks(folder / "missing").has_value());
}

TEST(Platform_files, a_rename_without_replacing_leaves_a_taken_name_alone) {
    Temp_folder folder;
    krv_test::write_file_text(folder / "from", "new");
    krv_test::write_file_text(folder / "taken", "someone's");
    // Unlike replace_name, this call must refuse a taken name, and both files keep their contents.
    EXPECT_EQ(rename_no_replace(folder / "from", folder / "taken"), Rename_result::name_taken);
    EXPECT_EQ(krv_test::read_file_text(folder / "taken"), "someone's");
    EXPECT_EQ(krv_test::read_file_text(folder / "from"), "new");
    EXPECT_EQ(rename_no_replace(folder / "from", folder / "free"), Rename_result::done);
    EXPECT_EQ(krv_test::read_file_text(folder / "free"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder / "from"));
    // The rename above has moved "from" away, so the source is missing; that is told apart from a
    // taken name.
    EXPECT_EQ(rename_no_replace(folder / "from", folder / "other"), Rename_result::failed);
}

}  // namespace
