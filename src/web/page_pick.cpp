/*
 * Picks one of several file names by suffix, then resolves a name to an image source and turns a
 * CHD down with an exception.
 */
#include "web/page_pick.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "image/image_errors.h"

namespace {

bool has_suffix(const std::string& name, std::string_view suffix) {
    // Without this, name.end() - suffix.size() would point before the start of a short name.
    if (name.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
        // Only the name's letter is lowered, so the suffix passed must already be lower case.
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::string pick_among(const std::vector<std::string>& names) {
    // Suffixes are the outer loop, so {"a.ccd", "b.cue"} gives "b.cue" despite its later place.
    for (const std::string_view suffix : {".cue", ".ccd"}) {
        for (const auto& name : names) {
            if (has_suffix(name, suffix)) {
                return name;
            }
        }
    }
    if (names.size() == 1) {
        return names.front();
    }
    for (const auto& name : names) {
        if (has_suffix(name, ".bin") || has_suffix(name, ".img")) {
            return name;
        }
    }
    return names.empty() ? std::string() : names.front();
}

Image_source resolve_pick(const std::string& picked) {
    Image_source source = resolve_image_source(picked);
    if (source.format == Image_format::chd) {
        throw std::runtime_error(chdman_missing_message(picked));
    }
    return source;
}
