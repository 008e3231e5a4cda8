// CHD through chdman: extracted beside the CHD for the job's run; for a job that writes,
// compressed again with the original's codecs, verified and renamed over the original.
#include <stdexcept>
#include <string_view>

#include "image/chd_workspace.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/paths.h"
#include "platform/files.h"

namespace {

constexpr std::string_view chd_magic = "MComprHD";

bool is_chd(const Pick_probe& probe) {
    return probe.holds(0, chd_magic);
}

Image_source resolve_chd(const Pick_probe& probe) {
    return {Image_format::chd, probe.picked, probe.picked, raw_2352_geometry};
}

std::string describe_chd(const Image_source&) {
    return "CHD (through chdman)";
}

class Chd_form_workspace : public Form_workspace {
  public:
    Chd_form_workspace(const std::string& chd, Image_access access, Read_lock read_lock,
                       const Image_progress& progress)
        : writes_(access == Image_access::read_write) {
        // The CHD is replaced only by a rename, so its own lock keeps a second writing job from
        // rebuilding it from the same original at the same time; a reader that asks for a
        // shared lock holds it on the CHD, not on its own extracted copy.
        if (writes_ || read_lock == Read_lock::shared) {
            const Lock_kind kind = writes_ ? Lock_kind::exclusive : Lock_kind::shared;
            lock_ = open_existing(path_from_utf8(chd),
                                  writes_ ? Open_mode::read_write : Open_mode::read);
            if (lock_.is_open() && !try_lock(lock_, kind)) {
                throw std::runtime_error(image_in_use_message(chd));
            }
        }
        workspace_ = std::make_unique<Chd_workspace>(chd, writes_, progress);
    }

    const Image_source& source() const override { return workspace_->source(); }
    Chd_workspace* chd() override { return workspace_.get(); }

    void finish() override {
        if (writes_) {
            workspace_->replace_original();
        }
    }

  private:
    bool writes_;
    File_handle lock_;  // the CHD itself, locked for the job's length
    std::unique_ptr<Chd_workspace> workspace_;
};

std::unique_ptr<Form_workspace> open_chd(const Image_source& source, Image_access access,
                                         Read_lock read_lock, const Image_progress& progress) {
    return std::make_unique<Chd_form_workspace>(source.picked, access, read_lock, progress);
}

}  // namespace

const Image_form chd_form{Image_format::chd, is_chd, resolve_chd, open_chd, describe_chd};
