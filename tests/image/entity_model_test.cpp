// Data-file models between a folder, memory and the image.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "image/data_models.h"
#include "image/disc_image.h"
#include "support/ecma130_verifier.h"
#include "support/memory_disc.h"
#include "support/test_image.h"

namespace {

using krv_test::Bytes;
using krv_test::error_of;
using krv_test::Temp_folder;

// The five models, each made fresh.
const std::function<std::unique_ptr<Entity_model>()> model_makers[] = {
    [] { return std::make_unique<Enemy_set_model>(); },
    [] { return std::make_unique<Vexling_set_model>(); },
    [] { return std::make_unique<Skill_set_model>(); },
    [] { return std::make_unique<Modeldt0>(); },
    [] { return std::make_unique<Data4000>(); },
};

// A model that has read nothing has a null buffer along with its zero size, so code that takes a
// fresh model must go by the size before it touches the buffer.
TEST(Entity_model_file, starts_empty) {
    for (const auto& make : model_makers) {
        const auto model = make();
        EXPECT_EQ(model->offset, 0u);
        EXPECT_EQ(model->sectors, 0u);
        EXPECT_EQ(model->size, 0u);
        EXPECT_EQ(model->count, 0u);
        EXPECT_TRUE(model->path.empty());
        EXPECT_EQ(model->buffer, nullptr);
    }
}

// Three different causes: a file that is not there, a folder in place of a file, which has a
// message of its own, and a target whose parent folder is missing, which write_file does not
// create.
TEST(Entity_model_file, cannot_open_messages_name_the_path) {
    Temp_folder folder;
    const std::string missing = (folder / "ENEMYSET.BIN").string();
    const std::string a_folder = folder.text();
    const std::string in_missing_folder = (folder / "nowhere" / "ENEMYSET.BIN").string();
    Enemy_set_model model;
    EXPECT_EQ(error_of([&] { model.read_file(missing); }), "Cannot open the file: " + missing);
    EXPECT_EQ(error_of([&] { model.read_file(a_folder); }),
              "The file: \"" + a_folder + "\" is not a regular file.");
    EXPECT_EQ(error_of([&] { model.write_file(in_missing_folder); }),
              "Cannot open the file: " + in_missing_folder);
}

// A disk that fills up half-way: the file-size limit makes the write fail (EFBIG) after its
// first bytes, as a full disk would.
TEST(Entity_model_file, a_write_that_does_not_reach_the_disk_leaves_the_old_file) {
    Temp_folder folder;
    const std::string path = (folder / "DATA4000.BIN").string();
    // The old content is 0x11 throughout and the new buffer is all zeros, and their lengths differ
    // too, so even a partly replaced file would show.
    krv_test::write_file_bytes(path, krv_test::Bytes(100, 0x11));
    Data4000 model;
    model.size = 4096;
    model.buffer = std::make_unique<uint8_t[]>(model.size);

    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the
    // limit returns an error that write_file can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Less than the 4096 bytes to be written, so the write cannot complete. Lowering the soft
    // limit alone lets an ordinary process raise it again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so the message is only stored here and is checked
    // once the limit is back.
    const std::string error = error_of([&] { model.write_file(path); });
    // The limit goes back before the handler: in the other order, a write between the two calls
    // could still cross the limit and end the process.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(error, "Cannot write the file: " + path);
    EXPECT_EQ(krv_test::read_file_bytes(path), krv_test::Bytes(100, 0x11));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The message shows that the kind of file is checked, not the outcome of the transfer: /dev/full
// would otherwise fail as a full disk, and /dev/zero has no end, so reading until the end would
// not finish.
TEST(Entity_model_file, a_device_is_no_data_file) {
    Data4000 model;
    model.size = 16;
    model.buffer = std::make_unique<uint8_t[]>(model.size);
    EXPECT_EQ(error_of([&] { model.write_file("/dev/full"); }),
              "The file: \"/dev/full\" is not a regular file.");
    EXPECT_EQ(error_of([&] { model.read_file("/dev/zero"); }),
              "The file: \"/dev/zero\" is not a regular file.");
}

// The way is image, exported model, source file, second model, copy. Comparing the two files shows
// that nothing is lost or added on loading and saving.
TEST(Entity_model_file, folder_to_folder_without_changes_is_byte_identical) {
    Temp_folder folder;
    const auto image = krv_test::make_sample_image(folder.path());
    const auto disc = open_krv_bin(image.string(), Image_access::read_only);
    const File_table table = load_file_table(*disc, image.string());
    for (const auto& make : model_makers) {
        auto exported = make();
        exported->read_from_image(*disc, table);
        const auto source = folder / exported->file_name();
        exported->write_file(source.string());
        EXPECT_EQ(exported->path, source.string());

        auto model = make();
        model->read_file(source.string());
        EXPECT_EQ(model->path, source.string());
        EXPECT_EQ(model->size, exported->size);
        // One count comes from loading the image and the other from loading the file, so both ways
        // must arrive at the same number of records.
        EXPECT_EQ(model->count, exported->count);
        const auto copy = folder / (std::string("copy_") + model->file_name());
        model->write_file(copy.string());
        EXPECT_EQ(krv_test::read_file_bytes(copy), krv_test::read_file_bytes(source));
    }
}

TEST(Entity_model_file, an_empty_file_loads_with_no_records) {
    Temp_folder folder;
    const auto path = folder / "empty.bin";
    krv_test::write_file_bytes(path, {});
    for (const auto& make : model_makers) {
        auto model = make();
        model->read_file(path.string());
        EXPECT_EQ(model->size, 0u);
        EXPECT_EQ(model->count, 0u);
    }
}

// Reading and writing the extents of the sample image.
class Entity_model_image : public testing::Test {
  protected:
    // The bytes are saved before the image is opened, as the baseline for later comparisons. No
    // read_only is passed here, unlike in the folder test, because the tests write through this
    // disc.
    void SetUp() override {
        image_path = krv_test::make_sample_image(folder.path());
        original = krv_test::read_file_bytes(image_path);
        disc = open_krv_bin(image_path.string());
        table = load_file_table(*disc, image_path.string());
    }

    // Closes the disc first, so that the file is read after the writer has let go of it. From then
    // on disc is null: a test that needs the image again must work on the returned bytes.
    Bytes reopen_and_read() {
        disc.reset();
        return krv_test::read_file_bytes(image_path);
    }

    // Declared before disc and so destroyed after it: the image is closed before its folder goes.
    Temp_folder folder;
    std::filesystem::path image_path;
    Bytes original;
    std::unique_ptr<Disc_file_on_disk> disc;
    File_table table;
};

TEST_F(Entity_model_image, read_gives_the_user_data_of_the_whole_extent) {
    for (const auto& make : model_makers) {
        auto model = make();
        SCOPED_TRACE(model->file_name());
        model->read_from_image(*disc, table);
        const uint16_t index = model->get_index();
        // Multiplied in 64 bits, since a 32-bit product would wrap from sector 1826092 on.
        EXPECT_EQ(model->offset, uint64_t{table.lba[index]} * 2352);
        EXPECT_EQ(model->sectors, table.sectors[index]);
        // Must hold before the loop, which reads 2048 bytes of the buffer for each sector.
        ASSERT_EQ(model->size, model->sectors * 2048u);
        for (std::size_t k = 0; k < model->sectors; ++k) {
            // Raw sectors are 2352 bytes apart and their user data starts at byte 24, while the
            // buffer holds user data alone. For k = 1, raw byte offset + 2376 matches buffer byte
            // 2048.
            const auto* raw = original.data() + model->offset + k * 2352 + 24;
            ASSERT_TRUE(std::equal(raw, raw + 2048, model->buffer.get() + k * 2048)) << k;
        }
    }
}

TEST_F(Entity_model_image, writing_back_unchanged_models_keeps_the_image) {
    for (const auto& make : model_makers) {
        auto model = make();
        model->read_from_image(*disc, table);
        model->write_to_image(*disc, table);
    }
    // Compares the whole image, so headers and check codes must come out as they were, not just
    // the user data.
    EXPECT_EQ(reopen_and_read(), original);
}

TEST_F(Entity_model_image, a_changed_byte_changes_its_sector_only_and_it_verifies) {
    Enemy_set_model model;
    model.read_from_image(*disc, table);
    const std::size_t at = 2048 + 17;  // second sector of the extent
    model.buffer[at] ^= 0x5A;
    model.write_to_image(*disc, table);
    const Bytes after = reopen_and_read();

    ASSERT_EQ(after.size(), original.size());
    const std::size_t sector_start = model.offset + 2352;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The range runs from the user data to the end of the sector, because the check codes
        // behind the data change with it. The first 24 bytes must stay as they were.
        const bool inside_changed_sector = i >= sector_start + 24 && i < sector_start + 2352;
        if (!inside_changed_sector) {
            ASSERT_EQ(after[i], original[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(after[sector_start + 24 + 17], original[sector_start + 24 + 17] ^ 0x5A);
    // An empty result means no sector failed, so the codes of the changed sector were worked out
    // anew.
    EXPECT_TRUE(ecma130::check_image(after).empty());
}

TEST_F(Entity_model_image, a_short_file_leaves_the_rest_of_the_extent) {
    const auto path = folder / "ENEMYSET.BIN";
    // 3000 bytes fill the first sector and 952 bytes of the second, so the write has to end in the
    // middle of a sector.
    Bytes bytes(3000, 0x33);
    krv_test::write_file_bytes(path, bytes);
    Enemy_set_model model;
    model.read_file(path.string());
    model.write_to_image(*disc, table);
    const Bytes after = reopen_and_read();

    Enemy_set_model before_model;
    Enemy_set_model after_model;
    // Reads from bytes in memory, as reopen_and_read has already closed the disc. The table is
    // still valid, since writing a model leaves the extents where they are.
    const auto load = [&](Enemy_set_model& into, const Bytes& image_bytes) {
        into.read_from_image(Memory_disc(image_bytes), table);
    };
    load(before_model, original);
    load(after_model, after);
    for (std::size_t i = 0; i < after_model.size; ++i) {
        ASSERT_EQ(after_model.buffer[i], i < bytes.size() ? 0x33 : before_model.buffer[i]) << i;
    }
    EXPECT_TRUE(ecma130::check_image(after).empty());
}

TEST_F(Entity_model_image, a_long_file_writes_only_its_extent) {
    Data4000 model;
    // Read just to learn where the extent lies and how much it holds.
    model.read_from_image(*disc, table);
    const auto path = folder / "DATA4000.BIN";
    // The surplus of 5000 bytes would reach into three more sectors if the write did not stop at
    // the extent.
    Bytes bytes(model.size + 5000, 0x77);
    krv_test::write_file_bytes(path, bytes);
    Data4000 longer;
    longer.read_file(path.string());
    longer.write_to_image(*disc, table);
    const Bytes after = reopen_and_read();
    // Counted in raw sectors of 2352 bytes, as it is a position in the image and not in the
    // model's buffer.
    const std::size_t end = model.offset + model.sectors * 2352u;
    EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(end), after.end(),
                           original.begin() + static_cast<std::ptrdiff_t>(end)));
    EXPECT_TRUE(ecma130::check_image(after).empty());
}

TEST_F(Entity_model_image, an_extent_beyond_the_image_fails_and_nothing_is_written) {
    // The file table entry of DATA4000.BIN now points past the end of the image.
    table.lba[Data4000::index] = static_cast<uint32_t>(original.size() / 2352);
    Data4000 model;
    EXPECT_EQ(error_of([&] { model.read_from_image(*disc, table); }),
              "Cannot read the image: " + image_path.string());
    Data4000 data;
    data.size = 2048;
    data.buffer = std::make_unique<uint8_t[]>(2048);
    // A write outside the image reports the same text as a read, and the comparison below shows
    // that it fails without changing or lengthening the file.
    EXPECT_EQ(error_of([&] { data.write_to_image(*disc, table); }),
              "Cannot read the image: " + image_path.string());
    EXPECT_EQ(reopen_and_read(), original);
}

}  // namespace
