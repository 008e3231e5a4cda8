#include "web/page_pick.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "image/image_forms.h"

namespace {

bool has_suffix(const std::string& name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::string pick_among(const std::vector<std::string>& names) {
    // A file that names the others (a cue sheet, a CloneCD control file) is the pick; then a
    // file alone; then the first of the forms' other suffixes.
    for (const bool names_others : {true, false}) {
        if (!names_others && names.size() == 1) {
            return names.front();
        }
        for (const Image_form* form : image_forms()) {
            if (form->companions.empty() == names_others) {
                continue;
            }
            for (const std::string_view suffix : form->suffixes) {
                for (const auto& name : names) {
                    if (has_suffix(name, suffix)) {
                        return name;
                    }
                }
            }
        }
    }
    return names.empty() ? std::string() : names.front();
}
