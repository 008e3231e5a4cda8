// Whole files: only regular files are read, nothing blocks on a FIFO, and a replaced file is
// the old one or the new one, never half of one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::error_of;
using krv_test::Temp_folder;

// Reads and writes files of several kinds in temporary folders and compares the exact error texts,
// with not_regular building the one for folders, FIFOs and devices. The write tests cover
// replacing a file through a link, streaming to special files and clearing away temporaries. Those
// are told apart by the process number in their names, so the last test makes names for an ended
// process and for living ones.
std::string not_regular(const fs::path& path) {
    return "The file: \"" + path.string() + "\" is not a regular file.";
}

const std::vector<uint8_t> three = {1, 2, 3};

TEST(Whole_file, reads_only_regular_files) {
    Temp_folder folder;
    // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        fs::path path;
        std::string message;
    } cases[] = {
        {folder / "missing", "Cannot open the file: " + (folder / "missing").string()},
        {folder.path(), not_regular(folder.path())},
        {fifo, not_regular(fifo)},
        {"/dev/zero", not_regular("/dev/zero")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { read_whole_file(c.path); }), c.message) << c.path;
    }
    // Only a missing file gives an empty result; a FIFO in its place is still an error.
    EXPECT_FALSE(read_file_if_present(folder / "missing"));
    EXPECT_EQ(error_of([&] { read_file_if_present(fifo); }), not_regular(fifo));
    krv_test::write_file_bytes(folder / "three", {1, 2, 3});
    EXPECT_EQ(read_whole_file(folder / "three"), three);
}

TEST(Whole_file, replaces_keeping_rights_and_links) {
    Temp_folder folder;
    const fs::path file = folder / "data.bin";
    krv_test::write_file_bytes(file, std::vector<uint8_t>(50, 9));
    // These rights are 0640. They belong to the file being replaced, so a new file put in its
    // place has to be given them.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder / "link.bin";
    fs::create_symlink(file, link);

    // The write goes to the link's name, but the target must change and the link stay a link.
    // Three bytes replace 50, so none of the old tail may remain.
    write_whole_file(link, std::span<const uint8_t>(three));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(krv_test::read_file_bytes(file), three);
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only the two names: no temporary file left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(Whole_file, streams_only_where_allowed) {
    Temp_folder folder;
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    write_whole_file("/dev/null", std::string("text"), Special_target::stream);
    // Without Special_target::stream even /dev/null is refused.
    EXPECT_EQ(error_of([&] { write_whole_file("/dev/null", std::string("text")); }),
              not_regular("/dev/null"));
    // A FIFO nobody reads fails at once instead of waiting for a reader.
    EXPECT_EQ(error_of([&] { write_whole_file(fifo, std::string("x"), Special_target::stream); }),
              "Cannot open the file: " + fifo.string());
    EXPECT_EQ(error_of([&] {
                  write_whole_file(folder.path(), std::string("x"), Special_target::stream);
              }),
              not_regular(folder.path()));
    // /dev/full can be opened but fails on writing as a full disk would, so the message is about
    // the write and not the open.
    EXPECT_EQ(
        error_of([&] { write_whole_file("/dev/full", std::string("x"), Special_target::stream); }),
        "Cannot write the file: /dev/full");
}

// The number of a process that has ended (and been reaped).
pid_t ended_process() {
    const pid_t child = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // shares a copy of with the test.
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // Until waitpid has reaped it, an ended child still holds its number and would pass for a
    // living process.
    return child;
}

TEST(Whole_file, temporaries_of_ended_processes_go_at_the_next_write_in_their_folder) {
    Temp_folder folder;
    const std::string dead = std::to_string(ended_process());
    // The parent stands for another process that is still running, next to the test's own number.
    const std::string living = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".option.log.krv-tmp-" + dead + "-0", true},
        {".ENEMYSET.BIN.krv-tmp-" + dead + "-12", true},
        {".log.txt.krv-tmp-" + living + "-0", false},  // its writer may still rename it
        {".log.txt.krv-tmp-" + own + "-3", false},
        {"option.log.krv-tmp-" + dead + "-0", false},   // not a name the writer makes
        {".option.log.krv-tmp-" + dead + "-x", false},  // nor this
        {".option.log.krv-tmp--0", false},
        {"notes.txt", false},
    };
    for (const auto& c : cases) {
        krv_test::write_file_bytes(folder / c.name, three);
    }
    // One write to an unrelated name sets off the clearing, so it goes by folder and not by the
    // name written. A name counts only as a dot, the file's name, .krv-tmp-, a process number, a
    // dash and a number.
    write_whole_file(folder / "spoiler.txt", std::span<const uint8_t>(three));
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    }
}

}  // namespace
