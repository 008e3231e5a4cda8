#include "web/page_job.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/ppf_patch.h"

namespace {

std::string text_of(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The job's own files go when the job ends, whatever way it ends.
class Work_folder {
  public:
    explicit Work_folder(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Work_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Keeps the job's patch for the page instead of writing it anywhere.
class Kept_patch_sink : public Patch_sink {
  public:
    explicit Kept_patch_sink(Disc_patch& patch) : patch_(patch) {}
    void apply(const Disc_patch& patch) override { patch_ = patch; }

  private:
    Disc_patch& patch_;
};

}  // namespace

Page_job page_randomize(const Image_source& source, const Disc_file& disc,
                        const Option_set& options, bool spoiler, const std::string& work,
                        const std::string& config_dir) {
    const Work_folder folder(work);
    Job_settings settings;
    settings.config_dir = config_dir;
    settings.log_file = folder.path() / "krv_randomizer.log";
    if (spoiler) {
        settings.spoiler_file = folder.path() / "krv_randomizer_spoiler.txt";
    }
    Page_job job;
    Kept_patch_sink sink(job.patch);
    // The clean image is the pick: its own data files are the job's input.
    const Job_disc job_disc{disc, source.picked, source.geometry, {}};
    job.result = randomize_disc(job_disc, std::nullopt, options, settings, sink);
    job.log = text_of(settings.log_file);
    if (spoiler) {
        job.spoiler = text_of(settings.spoiler_file);
    }
    return job;
}

std::vector<uint8_t> page_ppf_patch(const Page_job& job) {
    return encode_ppf_patch(job.patch, ppf_description(program_version, job.result.settings_code));
}
