// Which of the player's chosen files is the pick; the image layer then resolves it as krvrand
// does, over the chosen files as one folder.
#pragma once

#include <string>
#include <vector>

// The file the player means among those chosen together: one that names the others (a cue
// sheet, a CloneCD control file), else the one file chosen, else the first with a suffix of
// the image forms (letter case aside).
std::string pick_among(const std::vector<std::string>& names);
