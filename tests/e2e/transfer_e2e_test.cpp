// krvrand info, export and import on the sample image.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/krvrand_runner.h"
#include "support/ecma130_verifier.h"

namespace e2e {
namespace {

using ecma130::edc_offset;
using ecma130::raw_sector_size;
using ecma130::user_offset;
using ecma130::user_size;

// The order matters: tests match summary lines to these names by index, so it must stay the order
// in which the program reports the files.
const char* const data_files[] = {"DATA4000.BIN", "ENEMYSET.BIN", "MODELDT0.BIN", "VEXLNGDT.BIN",
                                  "WAZADATA.BIN"};

using Transfer = Sample_fixture;

TEST_F(Transfer, info_reports_the_check_and_every_file) {
    const Cli_run info = run({"info", "--image", image()});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    const auto lines = lines_of(info.out);
    // Three heading lines and one line for each of the five data files.
    ASSERT_EQ(lines.size(), 8u) << info.out;
    EXPECT_EQ(lines[0], "Image: " + image());
    EXPECT_EQ(lines[1], "Format: raw 2352-byte sectors");
    EXPECT_EQ(lines[2], "Check: passed (\"ZEBQ_473.82\" at byte 51897)");

    const auto extents = extents_from_info(info.out);
    ASSERT_EQ(extents.size(), 5u) << info.out;
    for (const char* name : data_files) {
        // Together with the size check above, this proves that exactly these five names are
        // listed. It is an ASSERT because at() below would throw on a missing name.
        ASSERT_TRUE(extents.contains(name)) << name;
        // The exported file is the whole extent.
        EXPECT_EQ(fs::file_size(data_file(name)), extents.at(name).sectors * user_size) << name;
        EXPECT_GT(extents.at(name).records, 0u) << name;
    }
    EXPECT_NE(info.out.find("ENEMYSET.BIN: index 3183, "), std::string::npos);
    EXPECT_NE(info.out.find("WAZADATA.BIN: index 603, "), std::string::npos);
    // info must only read the image.
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
}

TEST_F(Transfer, export_summary_names_every_file) {
    const Cli_run again = run({"export", "--image", image(), "--data", data()});
    ASSERT_EQ(again.status, 0) << again.err;
    // The record counts come from info, so the expected lines follow the sample image instead of
    // repeating its numbers.
    const auto extents = extents_from_info(run({"info", "--image", image()}).out);
    const auto lines = lines_of(again.out);
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string name = data_files[i];
        // The folder already holds the same files: nothing changed.
        EXPECT_EQ(lines[i], name + ": 0 of " + std::to_string(extents.at(name).records) +
                                " records changed -> " + data_file(name));
    }
}

TEST_F(Transfer, export_into_an_empty_folder_says_written) {
    const fs::path fresh = root_ / "fresh";
    // The folder exists but is empty, so there is nothing to compare with and the summary says
    // "written" where a repeated export says "changed".
    fs::create_directory(fresh);
    const Cli_run export_run = run({"export", "--image", image(), "--data", fresh.string()});
    ASSERT_EQ(export_run.status, 0) << export_run.err;
    const auto extents = extents_from_info(run({"info", "--image", image()}).out);
    const auto& enemies = extents.at("ENEMYSET.BIN");
    const std::string records = std::to_string(enemies.records);
    EXPECT_NE(export_run.out.find("ENEMYSET.BIN: " + records + " records written -> "),
              std::string::npos)
        << export_run.out;
}

// A first export names a folder that is not there yet: it is made, parents and all, relative
// to the working directory as given, and the summary says so first.
TEST_F(Transfer, export_into_a_new_nested_folder_makes_it) {
    // The first path lacks two parent folders as well; the second ends in a slash, which must
    // neither break the creation nor vanish from the message.
    for (const std::string folder : {"new/nested/DATAFILE", "other/DATAFILE/"}) {
        const Cli_run export_run = run({"export", "--image", image(), "--data", folder});
        ASSERT_EQ(export_run.status, 0) << export_run.err;
        const auto lines = lines_of(export_run.out);
        // One line for the created folder, then one for each file, hence the i + 1 below.
        ASSERT_EQ(lines.size(), 6u) << export_run.out;
        EXPECT_EQ(lines[0], "Created the folder " + folder);
        for (std::size_t i = 0; i < std::size(data_files); ++i) {
            EXPECT_TRUE(lines[i + 1].starts_with(std::string(data_files[i]) + ": "));
            EXPECT_NE(lines[i + 1].find(" records written -> "), std::string::npos) << lines[i + 1];
            // The relative folder is looked up under work_, and the files in it must equal those
            // of the fixture's own export.
            EXPECT_EQ(krv_test::read_file_bytes(work_ / folder / data_files[i]),
                      krv_test::read_file_bytes(data_ / data_files[i]));
        }
        // Into the folder now there: nothing is made, nothing said about it.
        const Cli_run again = run({"export", "--image", image(), "--data", folder});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(lines_of(again.out).size(), 5u) << again.out;
    }
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
}

TEST_F(Transfer, export_then_import_leaves_the_image_byte_identical) {
    // The data folder is still as exported, so each record matches the image and none counts as
    // changed.
    const Cli_run import_run = run({"import", "--image", image(), "--data", data()});
    ASSERT_EQ(import_run.status, 0) << import_run.err;
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
    const auto lines = lines_of(import_run.out);
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with(std::string(data_files[i]) + ": 0 of ")) << lines[i];
        EXPECT_TRUE(lines[i].ends_with(" records changed -> " + image())) << lines[i];
    }
}

TEST_F(Transfer, paths_outside_ascii_work) {
    const fs::path folder = root_ / fs::path(u8"Données ü");
    fs::create_directory(folder);
    const fs::path copy = folder / fs::path(u8"Korvane é.bin");
    fs::copy_file(image_, copy);
    const std::u8string folder_text = folder.u8string();
    const std::u8string copy_text = copy.u8string();
    // u8string() gives UTF-8 on every platform, while string() would use the native encoding on
    // Windows. Its char8_t elements are copied one by one because the command line takes plain
    // char strings.
    const std::string data(folder_text.begin(), folder_text.end());
    const std::string image_text(copy_text.begin(), copy_text.end());
    const Cli_run export_run = run({"export", "--image", image_text, "--data", data});
    ASSERT_EQ(export_run.status, 0) << export_run.err;
    // This run writes to the "_test" sibling. The import below reads the data folder itself, so
    // the image only comes back identical if the test run left that folder alone.
    const Cli_run test_run = run({"test", "--data", data, "--seed", "3"});
    ASSERT_EQ(test_run.status, 0) << test_run.err;
    EXPECT_TRUE(fs::exists(fs::path(folder.u8string() + u8"_test") / "ENEMYSET.BIN"));
    const Cli_run import_run = run({"import", "--image", image_text, "--data", data});
    ASSERT_EQ(import_run.status, 0) << import_run.err;
    EXPECT_EQ(krv_test::read_file_bytes(copy), original_image_);
}

TEST_F(Transfer, export_works_on_a_read_only_image) {
    // fs::permissions replaces the whole mode by default, so the write bits are gone and opening
    // the image for writing would normally fail. Neither info nor export may ask for write access.
    fs::permissions(image_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path fresh = root_ / "fresh";
    fs::create_directory(fresh);
    const Cli_run info = run({"info", "--image", image()});
    EXPECT_EQ(info.status, 0) << info.err;
    const Cli_run export_run = run({"export", "--image", image(), "--data", fresh.string()});
    EXPECT_EQ(export_run.status, 0) << export_run.err;
    for (const char* name : data_files) {
        EXPECT_EQ(krv_test::read_file_bytes(fresh / name), krv_test::read_file_bytes(data_ / name));
    }
}

// One changed byte in one record: only that sector of that extent changes, in its user byte
// and its EDC/ECC; every sector of the image stays sound.
TEST_F(Transfer, import_of_a_changed_file_rewrites_only_the_changed_sector) {
    const auto extents = extents_from_info(run({"info", "--image", image()}).out);
    const Extent enemies = extents.at("ENEMYSET.BIN");
    // Both minimums make sure that the record edited below exists and that the extent reaches into
    // a second sector.
    ASSERT_GE(enemies.sectors, 2u);
    ASSERT_GE(enemies.records, 30u);

    // Encounter 25 (100-byte records) lies in the second sector of the extent.
    const std::size_t changed_offset = 25 * 100 + 4;
    const std::size_t changed_sector = changed_offset / user_size;
    ASSERT_EQ(changed_sector, 1u);
    krv_test::Bytes file = krv_test::read_file_bytes(data_ / "ENEMYSET.BIN");
    file[changed_offset] ^= 0x5A;
    krv_test::write_file_bytes(data_ / "ENEMYSET.BIN", file);

    const Cli_run import_run = run({"import", "--image", image(), "--data", data()});
    ASSERT_EQ(import_run.status, 0) << import_run.err;
    // One byte differs, but the summary counts records, so it reports one.
    EXPECT_NE(import_run.out.find("ENEMYSET.BIN: 1 of "), std::string::npos) << import_run.out;

    const krv_test::Bytes after = krv_test::read_file_bytes(image_);
    // Needed before the loop, which uses one index for both images.
    ASSERT_EQ(after.size(), original_image_.size());
    // Extents count sectors, so the raw position is the sector number times the full raw size. The
    // user byte then lies behind the sector's leading bytes, at user_offset plus the remainder
    // within the user data.
    const std::size_t sector_start = (enemies.first_sector + changed_sector) * raw_sector_size;
    const std::size_t changed_byte = sector_start + user_offset + changed_offset % user_size;
    bool tail_changed = false;
    // Walks the whole image, not just the extent, so a stray write anywhere is caught. ASSERT
    // stops at the first one instead of reporting thousands.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == original_image_[i]) {
            continue;
        }
        ASSERT_GE(i, sector_start) << "byte " << i << " before the changed sector";
        ASSERT_LT(i, sector_start + raw_sector_size) << "byte " << i << " after the changed sector";
        // Within the sector, only the edited byte and the bytes from edc_offset on may differ; the
        // leading bytes and the other user data must not.
        ASSERT_TRUE(i == changed_byte || i >= sector_start + edc_offset)
            << "byte " << i - sector_start << " of the sector";
        // Remembers that some check byte changed. Without this, an import that wrote the user byte
        // and left the old EDC/ECC would pass the loop.
        tail_changed = tail_changed || i >= sector_start + edc_offset;
    }
    EXPECT_EQ(after[changed_byte], original_image_[changed_byte] ^ 0x5A);
    EXPECT_TRUE(tail_changed) << "EDC/ECC of the changed sector were not recomputed";
    // The untouched image is checked as well, so an error found in the new one must come from the
    // import.
    EXPECT_EQ(ecma130::check_image(original_image_), std::vector<std::string>{});
    EXPECT_EQ(ecma130::check_image(after), std::vector<std::string>{});
}

TEST_F(Transfer, import_of_a_longer_file_writes_only_the_extent) {
    krv_test::Bytes file = krv_test::read_file_bytes(data_ / "VEXLNGDT.BIN");
    // The original content stays in front and only the surplus is new. 5000 bytes span more than
    // two sectors, so writing past the extent would overwrite what follows it and break the
    // comparison below.
    file.insert(file.end(), 5000, 0xEE);
    krv_test::write_file_bytes(data_ / "VEXLNGDT.BIN", file);
    const Cli_run import_run = run({"import", "--image", image(), "--data", data()});
    ASSERT_EQ(import_run.status, 0) << import_run.err;
    EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_);
}

TEST_F(Transfer, import_of_a_short_file_keeps_the_rest_of_the_extent) {
    const auto extents = extents_from_info(run({"info", "--image", image()}).out);
    const Extent enemies = extents.at("ENEMYSET.BIN");
    krv_test::Bytes file = krv_test::read_file_bytes(data_ / "ENEMYSET.BIN");
    // The file now ends inside the first sector. The edit at byte 10 makes the import rewrite that
    // sector, so it has to combine 1000 bytes from the file with the rest from the image.
    file.resize(1000);
    file[10] ^= 0xFF;
    krv_test::write_file_bytes(data_ / "ENEMYSET.BIN", file);
    const Cli_run import_run = run({"import", "--image", image(), "--data", data()});
    ASSERT_EQ(import_run.status, 0) << import_run.err;

    const krv_test::Bytes after = krv_test::read_file_bytes(image_);
    const std::size_t extent_start = enemies.first_sector * raw_sector_size;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != original_image_[i]) {
            // Filling the missing part with zeros, or moving it, would show up as differences
            // outside byte 10 and the check bytes of the first sector.
            ASSERT_TRUE(i == extent_start + user_offset + 10 ||
                        (i >= extent_start + edc_offset && i < extent_start + raw_sector_size))
                << "byte " << i;
        }
    }
    // The rewritten sector's EDC/ECC must cover the combined content, not just the bytes that came
    // from the short file.
    EXPECT_EQ(ecma130::check_image(after), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
