// The sample image that krv-sample writes: deterministic, sound in every sector, and a game
// image as far as the program checks it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include <filesystem>
#include <fstream>
#include <string>

#include "image/data_models.h"
#include "image/disc_image.h"
#include "image/image_source.h"
#include "support/ecma130_verifier.h"
#include "support/test_image.h"

namespace {

using krv_test::Temp_folder;

// The two runs differ only in the output name, so equal bytes also show that the name does not
// leak into the image.
TEST(Sample_image, two_runs_write_the_same_bytes) {
    Temp_folder folder;
    const auto first = krv_test::make_sample_image(folder.path(), "first.bin");
    const auto second = krv_test::make_sample_image(folder.path(), "second.bin");
    const auto bytes = krv_test::read_file_bytes(first);
    // Comparing the two files alone would miss a partial last sector, since both runs could end in
    // the same one.
    EXPECT_EQ(bytes.size() % 2352, 0u);
    EXPECT_EQ(bytes, krv_test::read_file_bytes(second));
}

TEST(Sample_image, every_sector_verifies) {
    Temp_folder folder;
    const auto bytes = krv_test::read_file_bytes(krv_test::make_sample_image(folder.path()));
    const auto faults = ecma130::check_image(bytes);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
}

TEST(Sample_image, executable_name_is_where_the_check_reads_it) {
    Temp_folder folder;
    const auto bytes = krv_test::read_file_bytes(krv_test::make_sample_image(folder.path()));
    // This has to stop the test rather than just record a failure, because the iterators below
    // would run past the end of a shorter image.
    ASSERT_GT(bytes.size(), 51910u);
    // Offset 51897 is 22 * 2352 + 153, which is user byte 129 of sector 22 once the 24 bytes
    // before the user data are taken off. The range spans the 13 characters of the name.
    EXPECT_EQ(std::string(bytes.begin() + 51897, bytes.begin() + 51910), "ZEBQ_473.82;1");
}

TEST(Sample_image, passes_the_check_and_holds_the_five_files) {
    Temp_folder folder;
    const auto image_path = krv_test::make_sample_image(folder.path());
    // Declared outside the assertion because the macro runs its statement in a scope of its own;
    // the disc must outlive it for the reads below.
    std::unique_ptr<Disc_file_on_disk> disc;
    ASSERT_NO_THROW(disc = open_krv_bin(image_path.string()));
    const Disc_file& image = *disc;
    const File_table table = load_file_table(image, image_path.string());

    Enemy_set_model encounters;
    Vexling_set_model creatures;
    Skill_set_model techniques;
    Modeldt0 models;
    Data4000 domains;
    // The list type is spelled out because the five addresses have different pointer types, from
    // which no common element type could be deduced.
    for (Entity_model* model : std::initializer_list<Entity_model*>{
             &encounters, &creatures, &techniques, &models, &domains}) {
        SCOPED_TRACE(model->file_name());
        // The model's index picks its entry in the table, and the same table then tells
        // read_from_image where to look.
        EXPECT_GT(table.sectors[model->get_index()], 0u);
        model->read_from_image(image, table);
        EXPECT_GT(model->count, 0u);
        // Sizes count user data, 2048 bytes a sector, not the 2352 raw ones: a model of 3 sectors
        // has size 6144.
        EXPECT_EQ(model->size, model->sectors * 2048u);
    }
    // Enough encounters for every story position, more than 29 domains.
    EXPECT_GT(encounters.count, 66u);
    EXPECT_GT(domains.count, 29u);
}

TEST(Sample_image, usage_and_write_errors_have_their_exit_codes) {
    Temp_folder folder;
    const std::string tool = krv_test::shell_quote(krv_test::sample_tool_path().string());
    // The order matters: stderr is pointed at wherever stdout goes at that moment, so stdout has
    // to be sent to /dev/null first.
    const std::string quiet = " > /dev/null 2>&1";
    // Exit code 2 stands for a command line the tool refuses: no output name, two of them, a
    // missing, negative, fractional or too large pad size, or an unknown option. Code 1 is kept
    // for a well-formed command whose output cannot be written.
    EXPECT_EQ(krv_test::run_command(tool + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin b.bin" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb -1" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb 1.5" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --unknown" + quiet), 2);
    // The number is well formed and refused for its size alone; the sparse test below relies on
    // 4200 being accepted.
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --pad-mb 8193" + quiet), 2);
    EXPECT_EQ(krv_test::run_command(tool + " a.bin --sparse" + quiet), 2);  // nothing to pad
    const std::string missing_folder = (folder / "missing" / "out.bin").string();
    EXPECT_EQ(krv_test::run_command(tool + " " + krv_test::shell_quote(missing_folder) + quiet), 1);
    // On Linux this device opens normally and then fails each write as if the disk were full, so
    // it covers an error after opening, which the missing folder cannot. Systems without it skip
    // the step.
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
    // 2 MiB is 2097152 bytes, or 891.7 sectors, hence 892. The option therefore gives the size of
    // the whole file, not an amount added to the disc.
    EXPECT_EQ(bytes.size(), 892u * 2352u);  // 2 MiB rounded up to whole sectors
    // The padding has to consist of sectors that verify too, not of bare filler.
    EXPECT_TRUE(ecma130::check_image(bytes).empty());
}

TEST(Sample_image, sparse_padding_past_four_gib_keeps_the_disc_and_costs_no_space) {
    Temp_folder folder;
    const auto plain = folder / "plain.bin";
    const auto large = folder / "large.bin";
    const std::string tool = krv_test::shell_quote(krv_test::sample_tool_path().string());
    ASSERT_EQ(
        krv_test::run_command(tool + " " + krv_test::shell_quote(plain.string()) + " > /dev/null"),
        0);
    ASSERT_EQ(krv_test::run_command(tool + " " + krv_test::shell_quote(large.string()) +
                                    " --pad-mb 4200 --sparse > /dev/null"),
              0);
    // 4200 MiB rounded up to whole sectors: past 2^32 bytes.
    const uint64_t sectors = (uint64_t{4200} * 1024 * 1024 + 2351) / 2352;
    // 4200 MiB is 4404019200 bytes, which rounds up to 1872458 sectors or 4404021216 bytes.
    EXPECT_EQ(std::filesystem::file_size(large), sectors * 2352);
    EXPECT_GT(std::filesystem::file_size(large), uint64_t{1} << 32);
    const auto disc = krv_test::read_file_bytes(plain);
    std::ifstream stream(large, std::ios::binary);
    // Only as much of the large file as the plain image holds is loaded, which keeps its 4 GiB out
    // of memory.
    std::vector<uint8_t> head(disc.size());
    stream.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // The disc's own sectors are the same, apart from the volume size the descriptor records.
    constexpr std::size_t volume_size_at = 16 * 2352 + 24 + 80;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (i / 2352 == 16) {
            continue;  // the descriptor's sector: its size field and codes differ
        }
        // Stops at the first difference; a shifted image would otherwise report nearly every byte.
        ASSERT_EQ(head[i], disc[i]) << "byte " << i;
    }
    // The field is read lowest byte first: 1872458 is 0x1C924A, stored as 4A 92 1C 00.
    const uint64_t volume_size = head[volume_size_at] | head[volume_size_at + 1] << 8 |
                                 head[volume_size_at + 2] << 16 | head[volume_size_at + 3] << 24;
    EXPECT_EQ(volume_size, sectors);
    struct stat status {};
    ASSERT_EQ(::stat(large.c_str(), &status), 0);
    // st_blocks counts 512-byte units actually allocated, while file_size includes the holes. The
    // limit of 64 MiB is far below the 4200 MiB the file claims, so padding written out in full
    // would fail here.
    EXPECT_LT(static_cast<uint64_t>(status.st_blocks) * 512, uint64_t{64} << 20);
}

// A CloneCD set finds its image by the control file's stem, so the sample writes STEM.img
// whatever suffix OUT has: the set it writes opens as it is.
TEST(Sample_image, a_clone_cd_set_names_its_image_stem_img) {
    const Temp_folder folder;
    // The suffix .bin is given on purpose: with --ccd only the stem "disc" may survive into the
    // names of the set.
    krv_test::run_sample_tool({(folder / "disc.bin").string(), "--ccd"});
    EXPECT_FALSE(std::filesystem::exists(folder / "disc.bin"));
    // Resolving starts from the control file, so the data path comes from the set itself and not
    // from the name passed to the tool.
    const Image_source source = resolve_image_source((folder / "disc.ccd").string());
    EXPECT_EQ(source.data_path, (folder / "disc.img").string());
    EXPECT_TRUE(std::filesystem::exists(folder / "disc.sub"));
    EXPECT_NO_THROW(open_krv_bin(source, Image_access::read_only));
}

}  // namespace
