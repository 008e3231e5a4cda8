// Which of the player's chosen files is the pick, and where its data track lies: the same
// resolution and messages as krvrand, over the chosen files as one folder.
#pragma once

#include <string>
#include <vector>

#include "image/image_source.h"

// The file the player means among those chosen together: one that names the others (a cue
// sheet, a CloneCD control file), else the one file chosen, else the first with a suffix of
// the image forms (letter case aside).
std::string pick_among(const std::vector<std::string>& names);

// Resolves the pick in the working directory. Throws std::runtime_error with krvrand's message;
// a form that needs a program (a CHD through chdman) gets the message for a system without it.
Image_source resolve_pick(const std::string& picked);
