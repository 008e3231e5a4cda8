// Which of the player's chosen files is the pick, and whether a job can work on it: the same
// resolution, messages and image check as krvrand, over the chosen files as one folder.
#pragma once

#include <string>
#include <vector>

#include "image/image_source.h"

// The file the player means among those chosen together: a .cue sheet, else a .ccd control
// file, else the one file chosen, else the first .bin or .img (letter case aside).
std::string pick_among(const std::vector<std::string>& names);

// Resolves the pick in the working directory and checks that it is the game's disc and that
// its file table reads. Throws std::runtime_error with krvrand's message; a CHD gets the message
// for a system without chdman (a page cannot start programs).
Image_source check_pick(const std::string& picked);
