// Copying a file's bytes: the kernel's copy and the buffer give the same file, at any size, and
// a source that ends early or a target that cannot be written is reported, never passed over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_copy.h"
#include "support/test_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
    }
    return bytes;
}

struct Fds {
    int from = -1;
    int to = -1;
    ~Fds() {
        ::close(from);
        ::close(to);
    }
};

TEST(File_copy, copies_every_byte_in_both_ways) {
    krv_test::Temp_folder folder;
    // Empty, one byte, one short of the buffer, past it by an odd count, several buffers.
    const std::size_t sizes[] = {0, 1, (1u << 20) - 1, (1u << 20) + 3, 5 * (1u << 20) + 17};
    for (const Copy_way way : {Copy_way::kernel_first, Copy_way::buffer_only}) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::to_string(size) + (way == Copy_way::buffer_only ? " buffer" : ""));
            const Bytes bytes = pattern(size);
            krv_test::write_file_bytes(folder / "from", bytes);
            // A longer target keeps its tail: only the copied range is written.
            krv_test::write_file_bytes(folder / "to", Bytes(size + 10, 0xEE));
            Fds fds{::open((folder / "from").c_str(), O_RDONLY),
                    ::open((folder / "to").c_str(), O_WRONLY)};
            ASSERT_EQ(copy_file_bytes(fds.from, fds.to, size, way), 0);
            Bytes expected = bytes;
            expected.insert(expected.end(), 10, 0xEE);
            EXPECT_EQ(krv_test::read_file_bytes(folder / "to"), expected);
        }
    }
}

TEST(File_copy, reports_a_short_source_and_an_unwritable_target) {
    krv_test::Temp_folder folder;
    krv_test::write_file_bytes(folder / "from", pattern(1000));
    krv_test::write_file_bytes(folder / "to", {});
    for (const Copy_way way : {Copy_way::kernel_first, Copy_way::buffer_only}) {
        {
            Fds fds{::open((folder / "from").c_str(), O_RDONLY),
                    ::open((folder / "to").c_str(), O_WRONLY)};
            EXPECT_EQ(copy_file_bytes(fds.from, fds.to, 2000, way), EIO);
        }
        {
            // Opened for reading only: no byte can be written.
            Fds fds{::open((folder / "from").c_str(), O_RDONLY),
                    ::open((folder / "to").c_str(), O_RDONLY)};
            EXPECT_NE(copy_file_bytes(fds.from, fds.to, 1000, way), 0);
        }
    }
}

TEST(File_copy, a_full_disk_is_told_as_such) {
    // /dev/full takes no byte: every write fails with ENOSPC, as on a full disk. The kernel's
    // copy refuses a device, so this also walks the fallback.
    krv_test::Temp_folder folder;
    krv_test::write_file_bytes(folder / "from", pattern(4096));
    Fds fds{::open((folder / "from").c_str(), O_RDONLY), ::open("/dev/full", O_WRONLY)};
    ASSERT_GE(fds.to, 0);
    EXPECT_EQ(copy_file_bytes(fds.from, fds.to, 4096), ENOSPC);
}

}  // namespace
