#include "web/page_job.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "web/page_pick.h"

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
        std::filesystem::create_directories(path_ / "DATAFILE");
    }
    ~Work_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

Page_job page_randomize(const std::string& picked, const Option_set& options, bool spoiler,
                        const std::string& work, const std::string& config_dir) {
    check_pick(picked);
    const Work_folder folder(work);
    const std::string data_folder = (folder.path() / "DATAFILE").string();
    // The clean image is the pick: its own data files are the job's input, as export gives them.
    export_job(picked, data_folder);

    Job_settings settings;
    settings.config_dir = config_dir;
    settings.log_file = folder.path() / "krv_randomizer.log";
    if (spoiler) {
        settings.spoiler_file = folder.path() / "krv_randomizer_spoiler.txt";
    }
    Page_job job;
    job.result = randomize_job(picked, data_folder, options, settings);
    job.log = text_of(settings.log_file);
    if (spoiler) {
        job.spoiler = text_of(settings.spoiler_file);
    }
    return job;
}
