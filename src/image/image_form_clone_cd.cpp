// CloneCD: the control file names nothing; the .img of the same name stem is the data track,
// written in place.
#include <stdexcept>
#include <string_view>

#include "image/cue_sheet.h"
#include "image/image_errors.h"
#include "image/image_forms.h"
#include "image/paths.h"

namespace {

constexpr std::string_view clone_cd_magic = "[CloneCD]";
constexpr char clone_cd_image_extension[] = ".img";

bool is_clone_cd(const Pick_probe& probe) {
    return probe.holds(0, clone_cd_magic);
}

Image_source resolve_clone_cd(const Pick_probe& probe) {
    std::filesystem::path image = path_from_utf8(probe.picked);
    image.replace_extension(clone_cd_image_extension);
    // The same lookup as a cue sheet's FILE: the exact name, else one that differs in case.
    const auto file = find_cue_file(image.parent_path(), path_to_utf8(image.filename()));
    if (!file) {
        throw std::runtime_error(cannot_open_message(path_to_utf8(image)));
    }
    return {Image_format::clone_cd, probe.picked, path_to_utf8(*file), raw_2352_geometry};
}

std::string describe_clone_cd(const Image_source& source) {
    return "CloneCD -> " + source.data_path;
}

}  // namespace

const Image_form clone_cd_form{Image_format::clone_cd, is_clone_cd, resolve_clone_cd, nullptr,
                               describe_clone_cd};
