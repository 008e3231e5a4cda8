// CloneCD: the control file names nothing; the .img of the same name stem is the data track,
// written in place. A new image is STEM.img, STEM.sub (when the pick has one) and STEM.ccd.
#include <stdexcept>
#include <string_view>

#include "files/escaped_text.h"
#include "image/cue_sheet.h"
#include "image/data_track_file.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/new_image_names.h"
#include "image/paths.h"

namespace fs = std::filesystem;

namespace {

// Recognises a pick by the mark at its very start and pairs it with the image file beside it. The
// row at the end hands these functions to the forms table: recognition sees the probe first,
// resolving turns it into an Image_source, and the later steps work from that source. In it,
// picked stays the control file while data_path is the image, and planning a new image needs both.
constexpr std::string_view clone_cd_magic = "[CloneCD]";
constexpr std::string_view clone_cd_suffixes[] = {".ccd"};
constexpr std::string_view image_suffix = ".img";
constexpr std::string_view subchannel_suffix = ".sub";
constexpr std::string_view clone_cd_companions[] = {image_suffix, subchannel_suffix};

bool is_clone_cd(const Pick_probe& probe) {
    return probe.holds(0, clone_cd_magic);
}

Image_source resolve_clone_cd(const Pick_probe& probe) {
    fs::path image = path_from_utf8(probe.picked);
    // Only the last suffix changes, so game.ccd gives game.img in the same folder.
    image.replace_extension(image_suffix);
    // The same lookup as a cue sheet's FILE: the exact name, else one that differs in case.
    const auto file = find_cue_file(image.parent_path(), path_to_utf8(image.filename()));
    if (!file) {
        // The message names the expected .img, not the pick, because that is the file that is
        // missing.
        throw std::runtime_error(cannot_open_message(path_to_utf8(image)));
    }
    return {&clone_cd_form, probe.picked, path_to_utf8(*file), raw_2352_geometry};
}

std::string describe_clone_cd(const Image_source& source, const Disc_file&) {
    return "CloneCD -> " + escaped_text(source.data_path);
}

std::string summary_clone_cd(const Image_source& source, const Disc_file&) {
    return "CloneCD image: data track " + data_track_file_name(source);
}

New_image_plan plan_clone_cd(const Image_source& source, const fs::path& new_image) {
    require_new_image_suffix(new_image, clone_cd_suffixes[0]);
    const fs::path ccd = path_from_utf8(source.picked);
    New_image_plan plan;
    // The true marks this copy as the data track, the one that gets the job's runs.
    plan.files.push_back(New_image_file::copy(stem_with(new_image, image_suffix),
                                              path_from_utf8(source.data_path), true));
    const std::string sub_name = path_to_utf8(ccd.stem()) + std::string(subchannel_suffix);
    // A missing .sub is no error: the plan then holds two files instead of three.
    if (const auto sub = find_cue_file(folder_of(ccd), sub_name)) {
        plan.files.push_back(New_image_file::copy(stem_with(new_image, subchannel_suffix), *sub));
    }
    // Goes last because files take their names in plan order, and NEW must not appear before the
    // files it belongs to.
    plan.files.push_back(New_image_file::copy(new_image, ccd));
    return plan;
}

}  // namespace

// The .sub is listed as a companion although resolving never looks for it; only planning does.
const Image_form clone_cd_form{.suffixes = clone_cd_suffixes,
                               .companions = clone_cd_companions,
                               .recognises = is_clone_cd,
                               .resolve = resolve_clone_cd,
                               .describe = describe_clone_cd,
                               .summary = summary_clone_cd,
                               .read = read_data_track_file,
                               .open = open_data_track_file,
                               .plan_new_image = plan_clone_cd};
