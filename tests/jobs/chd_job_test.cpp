// Jobs on a CHD image through the job interface: a Cancel at any step of writing a CHD (the
// tracks written out, chdman's compressing and verifying) ends the job with nothing changed
// and nothing left beside the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "image/image_progress.h"
#include "jobs/jobs.h"
#include "support/chd_fixture.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::read_file_bytes;

class Chd_job : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!krv_test::have_chdman()) {
            GTEST_SKIP() << "chdman is not installed";
        }
        chd_ = images_ / "disc.chd";
        krv_test::make_sample_chd(chd_);
        fs::create_directories(data_.path());
        export_job(chd_.string(), data_.text());
        original_ = read_file_bytes(chd_);
        settings_.log_file = data_ / "krv_randomizer.log";
    }

    // Reports every stage it sees and asks for a Cancel once stage has begun.
    Image_progress cancel_at(const std::string& stage) {
        Image_progress progress;
        progress.report = [this](const std::string& seen, double) { stages_.insert(seen); };
        // The stage is captured by value since the parameter may be gone when the job calls this.
        // Once the stage has been reported the answer stays true until stages_ is cleared.
        progress.cancelled = [this, stage] { return stages_.contains(stage); };
        return progress;
    }

    void expect_untouched() {
        EXPECT_TRUE(read_file_bytes(chd_) == original_);
        // The CHD must be the only entry; a leftover temporary file would make the count 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(images_.path()), fs::directory_iterator()),
                  1);
    }

    krv_test::Temp_folder images_{"krv-chd-job"};
    krv_test::Temp_folder data_{"krv-chd-job-data"};
    fs::path chd_;
    krv_test::Bytes original_;
    Job_settings settings_;
    std::set<std::string> stages_;
};

TEST_F(Chd_job, cancel_at_each_step_of_a_randomize_changes_nothing) {
    for (const char* stage : {"Extracting", "Compressing", "Verifying"}) {
        // Stages reported in the pass before must not trigger a Cancel in this one.
        stages_.clear();
        Option_set options;
        options.seed = 5;
        const std::string message = krv_test::error_of([&] {
            randomize_job(chd_.string(), data_.text(), options, settings_, cancel_at(stage));
        });
        EXPECT_EQ(message, "The job was cancelled; \"" + chd_.string() + "\" was not changed.")
            << stage;
        expect_untouched();
    }
}

TEST_F(Chd_job, progress_runs_through_every_step_of_a_randomize) {
    Option_set options;
    options.seed = 5;
    Image_progress progress;
    double last_percent = -1;
    bool ordered = true;
    std::string last_stage;
    progress.report = [&](const std::string& stage, double percent) {
        if (stage != last_stage) {
            last_stage = stage;
            last_percent = -1;
        }
        ordered = ordered && percent >= last_percent && percent <= 100;
        last_percent = percent;
        stages_.insert(stage);
    };
    randomize_job(chd_.string(), data_.text(), options, settings_, progress);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(stages_, (std::set<std::string>{"Extracting", "Compressing", "Verifying"}));
    EXPECT_FALSE(read_file_bytes(chd_) == original_);
}

}  // namespace
