// CHD through chdman: extracted beside the CHD for the job's run; for a job that writes in
// place, compressed again with the original's codecs, verified and renamed over the original.
// A new image is a new CHD, made the same way from the job's copy.
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "image/chd_workspace.h"
#include "image/data_track_file.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/new_image_names.h"
#include "image/paths.h"
#include "platform/files.h"

namespace {

constexpr std::string_view chd_magic = "MComprHD";
constexpr std::string_view chd_suffixes[] = {".chd"};

bool is_chd(const Pick_probe& probe) {
    return probe.holds(0, chd_magic);
}

Image_source resolve_chd(const Pick_probe& probe) {
    return {&chd_form, probe.picked, probe.picked, raw_2352_geometry};
}

std::string describe_chd(const Image_source&) {
    return "CHD (through chdman)";
}

class Opened_chd : public Opened_disc {
  public:
    Opened_chd(const std::string& chd, const Disc_request& request)
        : writes_(request.access == Image_access::read_write) {
        // The CHD is replaced only by a rename, so its own lock keeps a second writing job from
        // rebuilding it from the same original at the same time; a reader that asks for a
        // shared lock holds it on the CHD, not on its own extracted copy.
        if (writes_ || request.read_lock == Read_lock::shared) {
            const Lock_kind kind = writes_ ? Lock_kind::exclusive : Lock_kind::shared;
            lock_ = open_existing(path_from_utf8(chd),
                                  writes_ ? Open_mode::read_write : Open_mode::read);
            if (lock_.is_open() && !try_lock(lock_, kind)) {
                throw std::runtime_error(image_in_use_message(chd));
            }
        }
        workspace_ = std::make_unique<Chd_workspace>(chd, writes_, request.progress);
        Disc_request extracted = request;
        extracted.read_lock = Read_lock::none;
        track_ = open_data_track_file(workspace_->source(), extracted);
    }

    const Disc_file& disc() const override { return track_->disc(); }
    Disc_file_on_disk* in_place() override { return track_->in_place(); }
    void finish() override {
        if (writes_) {
            workspace_->replace_original();
        }
    }
    Chd_workspace& workspace() { return *workspace_; }

  private:
    bool writes_;
    File_handle lock_;  // the CHD itself, locked for the job's length
    std::unique_ptr<Chd_workspace> workspace_;
    std::unique_ptr<Opened_disc> track_;
};

std::unique_ptr<Opened_disc> open_chd(const Image_source& source, const Disc_request& request) {
    return std::make_unique<Opened_chd>(source.picked, request);
}

// The job's changes go into its own extracted copy, which chdman compresses with the original's
// codecs and hunk size; the picked CHD is only read.
New_image_plan plan_chd(const Image_source& source, const std::filesystem::path& new_image) {
    require_new_image_suffix(new_image, chd_suffixes[0]);
    New_image_plan plan;
    plan.make = [](Opened_disc& disc, const Disc_patch& patch, const std::filesystem::path& made) {
        Chd_workspace& workspace = static_cast<Opened_chd&>(disc).workspace();
        workspace.write_runs(patch);
        workspace.create_copy(made);
    };
    std::error_code error;
    const uint64_t original = std::filesystem::file_size(path_from_utf8(source.picked), error);
    plan.made_bytes = error ? 0 : original;
    return plan;
}

}  // namespace

// The page cannot run chdman: no read there.
const Image_form chd_form{chd_suffixes, {},      is_chd,   resolve_chd,
                          describe_chd, nullptr, open_chd, plan_chd};
