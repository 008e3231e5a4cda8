// CHD, read by the core itself (chd_reader). Reading jobs read its data track where it lies.
// A job in place writes the tracks into a folder of its own beside the CHD, changes them
// there, and chdman compresses them with the original's codecs and hunk size, verifies the new
// CHD and renames it over the original. A new image is a cue set or a raw .bin read from the
// CHD, or a new CHD made the same way; the picked CHD is only read.
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/chd_conversion.h"
#include "image/chd_disc_file.h"
#include "image/chd_header.h"
#include "image/chd_workspace.h"
#include "image/data_track_file.h"
#include "image/final_name.h"
#include "image/free_space.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/leftovers.h"
#include "image/new_image.h"
#include "image/new_image_names.h"
#include "image/paths.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view chd_suffix = ".chd";
constexpr std::string_view chd_suffixes[] = {chd_suffix};
// A new image of a CHD: a CHD, or a conversion to a cue set or a raw image.
constexpr std::string_view cue_suffix = ".cue";
constexpr std::string_view bin_suffix = ".bin";
constexpr char new_image_suffixes[] = ".chd, .cue or .bin";

bool is_chd(const Pick_probe& probe) {
    return probe.holds(chd_layout::tag_offset, chd_layout::magic);
}

Image_source resolve_chd(const Pick_probe& probe) {
    return {&chd_form, probe.picked, probe.picked, raw_2352_geometry};
}

std::shared_ptr<Chd_disc_file> open_chd_file(const Image_source& source) {
    return std::make_shared<Chd_disc_file>(
        std::make_unique<Disc_file_on_disk>(source.data_path, Open_mode::read), source.picked);
}

// "CHD, codecs cdlz cdzl cdfl": the codecs the file names (the disc is the one read_chd or
// open_chd made).
std::string describe_chd(const Image_source&, const Disc_file& disc) {
    std::string codecs;
    for (const std::string& codec : dynamic_cast<const Chd_disc_file&>(disc).reader().codecs()) {
        codecs += " " + codec;
    }
    return "CHD, codecs" + (codecs.empty() ? std::string(" none") : codecs);
}

// The disc is the one read_chd made.
std::string summary_chd(const Image_source&, const Disc_file& disc) {
    const auto& chd = dynamic_cast<const Chd_disc_file&>(disc);
    return "CHD with " + track_count_text(chd.reader().tracks().size()) + ": data track " +
           std::to_string(chd.reader().tracks()[chd.data_track()].number);
}

std::unique_ptr<Disc_file> read_chd(const Image_source& source, std::unique_ptr<Disc_file> file) {
    return std::make_unique<Chd_disc_file>(std::move(file), source.picked);
}

uint64_t file_bytes(const fs::path& file) {
    std::error_code error;
    const uint64_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The files a rebuild of the CHD writes beside it, for the room they take: its tracks written
// out, and the new CHD, as large as the original at the most.
std::vector<uint64_t> rebuild_sizes(const Chd_reader& reader, const fs::path& chd) {
    std::vector<uint64_t> sizes;
    for (std::size_t i = 0; i < reader.tracks().size(); ++i) {
        sizes.push_back(reader.track_bytes(i));
    }
    sizes.push_back(file_bytes(chd));
    return sizes;
}

class Opened_chd : public Opened_disc {
  public:
    Opened_chd(const Image_source& source, const Disc_request& request)
        : source_(source), progress_(request.progress) {
        const fs::path chd = path_from_utf8(source.data_path);
        // What killed jobs left beside the CHD goes.
        sweep_leftovers(folder_of(chd));
        if (request.access == Image_access::read_write) {
            open_for_writing(chd);
        } else {
            open_for_reading(request.read_lock);
        }
    }

    const Disc_file& disc() const override { return track_ ? track_->disc() : *chd_; }
    Disc_file_on_disk* in_place() override { return track_ ? track_->in_place() : nullptr; }

    // The changed tracks as a new CHD, renamed over the original only once verified.
    void finish() override {
        if (!workspace_) {
            return;
        }
        const fs::path chd = path_from_utf8(source_.data_path);
        const std::optional<fs::path> free_name = free_temporary_name_beside(chd);
        if (!free_name) {
            throw std::runtime_error(cannot_write_image_message(source_.picked));
        }
        const fs::path& made = *free_name;
        try {
            workspace_->make_chd(*chdman_, chd_info_of(chd_->reader()), made);
            // Windows renames nothing over a file that is open, this job's own handles included:
            // the lock ends just before the rename instead of just after it.
            lock_.reset();
            chd_.reset();
            if (!replace_name(made, chd)) {
                throw std::runtime_error(
                    unless_held(chd, source_.picked, cannot_write_image_message(source_.picked)));
            }
        } catch (...) {
            remove_name(made);
            throw;
        }
        sync_folder(folder_of(chd));
    }

    const std::shared_ptr<Chd_disc_file>& chd() const { return chd_; }
    const Image_progress& progress() const { return progress_; }

  private:
    void open_for_reading(Read_lock read_lock) {
        auto file = std::make_unique<Disc_file_on_disk>(source_.data_path, Open_mode::read);
        if (read_lock == Read_lock::shared && !file->try_lock(Lock_kind::shared)) {
            throw std::runtime_error(image_in_use_message(source_.picked));
        }
        chd_ = std::make_shared<Chd_disc_file>(std::move(file), source_.picked);
    }

    void open_for_writing(const fs::path& chd) {
        chdman_.emplace(find_chdman(), progress_, source_.picked);
        // The CHD is replaced only by a rename, so its own lock keeps a second writing job from
        // rebuilding it from the same original at the same time. A read-only CHD stays so.
        try {
            lock_ = std::make_unique<Disc_file_on_disk>(source_.data_path, Open_mode::read_write);
        } catch (const std::runtime_error& error) {
            if (error.what() == cannot_open_message(source_.data_path) && is_read_only_file(chd)) {
                throw Read_only_image_error(error.what());
            }
            throw;
        }
        if (!lock_->try_lock(Lock_kind::exclusive)) {
            throw std::runtime_error(image_in_use_message(source_.picked));
        }
        chd_ = open_chd_file(source_);
        require_free_space(folder_of(chd), rebuild_sizes(chd_->reader(), chd), source_.picked);
        workspace_.emplace(folder_of(chd), chd_cue_plan(chd_, workspace_cue(".")), nullptr,
                           progress_, source_.picked);
        // The data track as the workspace's cue sheet places it, written where it lies.
        Sector_geometry geometry = raw_2352_geometry;
        geometry.first_sector_offset =
            chd_track_start_frame(chd_->reader().tracks()[chd_->data_track()]) * raw_sector::size;
        const Image_source tracks{&cue_sheet_form, source_.picked,
                                  path_to_utf8(workspace_->data_track()), geometry};
        track_ = open_data_track_file(tracks, {Image_access::read_write, Read_lock::none});
    }

    Image_source source_;
    Image_progress progress_;
    std::unique_ptr<Disc_file_on_disk> lock_;  // the CHD itself, for a job that writes
    std::shared_ptr<Chd_disc_file> chd_;
    std::optional<Chdman> chdman_;
    std::optional<Chd_workspace> workspace_;
    std::unique_ptr<Opened_disc> track_;  // the workspace's data track, written in place
};

std::unique_ptr<Opened_disc> open_chd(const Image_source& source, const Disc_request& request) {
    return std::make_unique<Opened_chd>(source, request);
}

// A new CHD: the tracks with the job's changes into a work folder beside NEW, then chdman.
New_image_plan plan_new_chd(const Image_source& source) {
    const fs::path program = find_chdman();
    New_image_plan plan;
    plan.make = [program](Opened_disc& disc, const Disc_patch& patch, const fs::path& made) {
        const auto& opened = static_cast<Opened_chd&>(disc);
        const std::string& picked = opened.chd()->reader().path();
        const Chd_workspace workspace(folder_of(made),
                                      chd_cue_plan(opened.chd(), workspace_cue(".")), &patch,
                                      opened.progress(), picked);
        workspace.make_chd(Chdman(program, opened.progress(), picked),
                           chd_info_of(opened.chd()->reader()), made);
    };
    // The work folder's tracks and the new CHD beside NEW, as in place beside the CHD.
    for (const uint64_t size :
         rebuild_sizes(open_chd_file(source)->reader(), path_from_utf8(source.data_path))) {
        plan.made_bytes += size;
    }
    return plan;
}

New_image_plan plan_chd(const Image_source& source, const fs::path& new_image) {
    if (has_new_image_suffix(new_image, chd_suffix)) {
        return plan_new_chd(source);
    }
    if (has_new_image_suffix(new_image, cue_suffix)) {
        return chd_cue_plan(open_chd_file(source), new_image);
    }
    if (has_new_image_suffix(new_image, bin_suffix)) {
        return chd_bin_plan(open_chd_file(source), new_image);
    }
    throw std::runtime_error(new_image_suffix_message(utf8_text(new_image), new_image_suffixes));
}

}  // namespace

const Image_form chd_form{.suffixes = chd_suffixes,
                          .converts_to = cue_suffix,
                          .recognises = is_chd,
                          .resolve = resolve_chd,
                          .describe = describe_chd,
                          .summary = summary_chd,
                          .read = read_chd,
                          .open = open_chd,
                          .plan_new_image = plan_chd};
