// The page's own texts for the player, where krvrand's do not fit a browser's choice of files.
#pragma once

#include <string>

#include "files/escaped_text.h"

inline constexpr char no_files_chosen_message[] = "Choose the image's files first.";

// A file the sheet names that was not chosen with it: the page sees only the chosen files.
inline std::string cue_file_not_chosen_message(const std::string& name) {
    return "The cue sheet names \"" + escaped_text(name) + "\"; choose it together with the .cue.";
}
