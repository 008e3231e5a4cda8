/*
 * Builds output names by splitting a path into folder, stem and extension and joining on new
 * endings. The joins are done on UTF-8 text and turned back into a path at the end. Only the last
 * extension is split off: "a.b.cue" has the stem "a.b".
 */
#include "image/new_image_names.h"

#include <stdexcept>

#include "files/utf8_path.h"
#include "image/image_errors.h"
#include "image/letter_case.h"
#include "image/paths.h"

namespace {

constexpr char new_image_mark[] = " (randomized)";
constexpr char patch_suffix[] = ".ppf";
constexpr char track_suffix[] = ".bin";

}  // namespace

std::filesystem::path default_new_image_path(const std::filesystem::path& pick) {
    // For example, "disc/Game.cue" gives "disc/Game (randomized).cue".
    return pick.parent_path() / path_from_utf8(path_to_utf8(pick.stem()) + new_image_mark +
                                               path_to_utf8(pick.extension()));
}

std::filesystem::path default_patch_path(const std::filesystem::path& pick) {
    std::filesystem::path patch = pick;
    patch.replace_extension(patch_suffix);
    return patch;
}

std::filesystem::path stem_with(const std::filesystem::path& new_image, std::string_view ending) {
    return new_image.parent_path() /
           path_from_utf8(path_to_utf8(new_image.stem()) + std::string(ending));
}

std::string track_file_name(std::size_t number, std::size_t count,
                            const std::filesystem::path& new_image) {
    if (count == 1) {
        return path_to_utf8(stem_with(new_image, track_suffix).filename());
    }
    // Pads to at least two digits: 3 gives "03", 12 stays "12".
    const std::string digits = (number < 10 ? "0" : "") + std::to_string(number);
    return path_to_utf8(stem_with(new_image, " (Track " + digits + ")" + track_suffix).filename());
}

bool has_new_image_suffix(const std::filesystem::path& new_image, std::string_view suffix) {
    // Only the path's extension is lowered, so suffix must come in lower case with its dot; ".CUE"
    // as suffix would never match.
    return lower_case(path_to_utf8(new_image.extension())) == suffix;
}

void require_new_image_suffix(const std::filesystem::path& new_image, std::string_view suffix) {
    if (!has_new_image_suffix(new_image, suffix)) {
        throw std::runtime_error(
            new_image_suffix_message(utf8_text(new_image), std::string(suffix)));
    }
}
