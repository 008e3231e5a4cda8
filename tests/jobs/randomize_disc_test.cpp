// The randomize job on a disc held in memory: it reads only through the disc and hands every
// change to the sink, the same bytes the in-place job writes into the file.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "job_fixtures.h"
#include "jobs/jobs.h"
#include "support/memory_disc.h"

namespace {

using namespace job_fixtures;

class Keeping_sink : public Patch_sink {
  public:
    void apply(const Disc_patch& patch) override { patches.push_back(patch); }
    std::vector<Disc_patch> patches;
};

class Failing_sink : public Patch_sink {
  public:
    void apply(const Disc_patch&) override { throw std::runtime_error("Cannot write the image"); }
};

// The patch laid over the bytes it was made from; every run's old bytes must be those bytes.
Bytes applied(Bytes bytes, const Disc_patch& patch) {
    uint64_t end = 0;
    for (const Raw_run& run : patch.runs) {
        EXPECT_GE(run.offset, end) << "runs ascend and do not overlap";
        EXPECT_EQ(run.before.size(), run.after.size());
        EXPECT_NE(run.before, run.after) << "unchanged runs are left out";
        const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(run.offset);
        EXPECT_TRUE(std::equal(run.before.begin(), run.before.end(), at));
        std::copy(run.after.begin(), run.after.end(), at);
        end = run.offset + run.after.size();
    }
    return bytes;
}

class Randomize_disc : public testing::Test {
  protected:
    Job_result on_memory(const std::optional<std::string>& folder, Patch_sink& sink) {
        // No file has this name: whatever the job reads, it reads through the disc.
        const Job_disc job_disc{disc, "memory image.bin", raw_2352_geometry, {}};
        return randomize_disc(job_disc, folder, everything(77), workspace.settings(), sink);
    }

    Workspace workspace;
    const Bytes original = read_file_bytes(workspace.image_path());
    Memory_disc disc{original};
};

TEST_F(Randomize_disc, makes_through_the_sink_the_bytes_the_in_place_job_writes) {
    Keeping_sink sink;
    const Job_result result = on_memory(workspace.data_folder(), sink);
    EXPECT_EQ(disc.bytes(), original) << "the job itself never writes the disc";
    ASSERT_EQ(sink.patches.size(), 1u);
    const Disc_patch& patch = sink.patches[0];
    EXPECT_EQ(patch.disc_size, original.size());
    EXPECT_EQ(patch.geometry, raw_2352_geometry);
    EXPECT_FALSE(patch.runs.empty());
    EXPECT_EQ(lines_of(read_file_text(workspace.log_file())).front(), "Image: memory image.bin");

    const Job_result in_place = randomize_job(workspace.image(), workspace.data_folder(),
                                              everything(77), workspace.settings());
    EXPECT_EQ(applied(original, patch), read_file_bytes(workspace.image_path()));
    EXPECT_EQ(result.checksum, in_place.checksum);
    EXPECT_EQ(result.settings_code, in_place.settings_code);
}

// With no folder the five files come from the disc, as export writes them.
TEST_F(Randomize_disc, without_a_folder_reads_the_data_files_from_the_disc) {
    const fs::path exported = workspace.root() / "exported";
    fs::create_directory(exported);
    export_job(workspace.image(), exported.string());
    Keeping_sink from_folder;
    const Job_result folder_result = on_memory(exported.string(), from_folder);
    Keeping_sink from_disc;
    const Job_result disc_result = on_memory(std::nullopt, from_disc);

    ASSERT_EQ(from_disc.patches.size(), 1u);
    EXPECT_EQ(applied(original, from_disc.patches[0]), applied(original, from_folder.patches[0]));
    EXPECT_EQ(disc_result.checksum, folder_result.checksum);
    ASSERT_EQ(disc_result.files.size(), folder_result.files.size());
    for (std::size_t i = 0; i < disc_result.files.size(); ++i) {
        EXPECT_EQ(disc_result.files[i].changed_records, folder_result.files[i].changed_records);
    }
}

TEST_F(Randomize_disc, a_sink_that_fails_ends_the_job_before_the_log) {
    Failing_sink sink;
    EXPECT_THROW(on_memory(workspace.data_folder(), sink), std::runtime_error);
    EXPECT_FALSE(fs::exists(workspace.log_file()));
    EXPECT_EQ(disc.bytes(), original);
}

}  // namespace
