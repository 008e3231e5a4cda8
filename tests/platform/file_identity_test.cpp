// Which file a name reaches: every link to a file shares its identity, a copy does not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_identity.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;

// The copy holds the same three bytes as the original, so the identity cannot come from the
// contents.
TEST(File_identity, links_share_it_and_copies_do_not) {
    krv_test::Temp_folder folder;
    const fs::path file = folder / "game.bin";
    krv_test::write_file_bytes(file, {1, 2, 3});
    fs::create_hard_link(file, folder / "hard.bin");
    fs::create_symlink(file, folder / "soft.bin");
    fs::copy_file(file, folder / "copy.bin");

    const auto identity = file_identity(file);
    ASSERT_TRUE(identity);
    EXPECT_EQ(file_identity(folder / "hard.bin"), identity);
    EXPECT_EQ(file_identity(folder / "soft.bin"), identity);
    EXPECT_NE(file_identity(folder / "copy.bin"), identity);
    // A name that reaches nothing gives an empty result, not an identity that could compare equal
    // to another.
    EXPECT_FALSE(file_identity(folder / "missing.bin"));

    // open() follows the symbolic link, so the descriptor must give the identity of game.bin,
    // matching the lookup by path.
    const int fd = ::open((folder / "soft.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file_identity(fd), identity);
    ::close(fd);
    EXPECT_FALSE(file_identity(-1));
}

}  // namespace
