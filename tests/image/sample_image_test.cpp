// The sample image that krv-sample writes: deterministic, sound in every sector, and a game
// image as far as the program checks it.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>

#include "image/data_models.h"
#include "image/disc_image.h"
#include "support/ecma130_verifier.h"
#include "support/test_image.h"

namespace {

using krv_test::Temp_folder;

TEST(Sample_image, two_runs_write_the_same_bytes) {
    Temp_folder folder;
    const auto first = krv_test::make_sample_image(folder.path(), "first.bin");
    const auto second = krv_test::make_sample_image(folder.path(), "second.bin");
    const auto bytes = krv_test::read_file_bytes(first);
    EXPECT_EQ(bytes.size() % 2352, 0u);
    EXPECT_EQ(bytes, krv_test::read_file_bytes(second));
}

TEST(Sample_image, every_sector_verifies) {
    Temp_folder folder;
    const auto bytes = krv_test::read_file_bytes(krv_test::make_sample_image(folder.path()));
    const auto faults = ecma130::check_image(bytes);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
}

TEST(Sample_image, executable_name_is_where_the_check_reads_it) {
    Temp_folder folder;
    const auto bytes = krv_test::read_file_bytes(krv_test::make_sample_image(folder.path()));
    ASSERT_GT(bytes.size(), 51910u);
    EXPECT_EQ(std::string(bytes.begin() + 51897, bytes.begin() + 51910), "ZEBQ_473.82;1");
}

TEST(Sample_image, passes_the_check_and_holds_the_five_files) {
    Temp_folder folder;
    const auto image_path = krv_test::make_sample_image(folder.path());
    std::unique_ptr<Disc_file_on_disk> disc;
    ASSERT_NO_THROW(disc = open_krv_bin(image_path.string()));
    const Disc_file& image = *disc;
    const File_table table = load_file_table(image, image_path.string());

    Enemy_set_model encounters;
    Vexling_set_model creatures;
    Skill_set_model techniques;
    Modeldt0 models;
    Data4000 domains;
    for (Entity_model* model : std::initializer_list<Entity_model*>{
             &encounters, &creatures, &techniques, &models, &domains}) {
        SCOPED_TRACE(model->file_name());
        EXPECT_GT(table.sectors[model->get_index()], 0u);
        model->read_from_image(image, table);
        EXPECT_GT(model->count, 0u);
        EXPECT_EQ(model->size, model->sectors * 2048u);
    }
    // Enough encounters for every story position, more than 29 domains.
    EXPECT_GT(encounters.count, 66u);
    EXPECT_GT(domains.count, 29u);
}

TEST(Sample_image, usage_and_write_errors_have_their_exit_codes) {
    Temp_folder folder;
    const std::string tool = krv_test::shell_quote(krv_test::sample_tool_path().string());
    const std::string quiet = " > /dev/null 2>&1";
    EXPECT_EQ(krv_test::run_command(tool + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin b.bin" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb -1" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb 1.5" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --unknown" + quiet), 2);
    const std::string missing_folder = (folder / "missing" / "out.bin").string();
    EXPECT_EQ(krv_test::run_command(tool + " " + krv_test::shell_quote(missing_folder) + quiet), 1);
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(krv_test::run_command(tool + " /dev/full" + quiet), 1);
    }
}

TEST(Sample_image, pad_option_grows_the_image_to_whole_sectors) {
    Temp_folder folder;
    const auto path = folder / "padded.bin";
    const std::string tool = krv_test::shell_quote(krv_test::sample_tool_path().string());
    ASSERT_EQ(krv_test::run_command(tool + " " + krv_test::shell_quote(path.string()) +
                                    " --pad-mb 2 > /dev/null"),
              0);
    const auto bytes = krv_test::read_file_bytes(path);
    EXPECT_EQ(bytes.size(), 892u * 2352u);  // 2 MiB rounded up to whole sectors
    EXPECT_TRUE(ecma130::check_image(bytes).empty());
}

}  // namespace
