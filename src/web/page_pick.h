// The player's chosen files as one pick: which of them the job reads, resolved as krvrand
// resolves it over the chosen files as one folder, and checked as a job checks it, so that the
// page can say what it found before Randomize.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/disc_file.h"
#include "image/image_source.h"

struct Page_pick {
    Image_source source;
    std::unique_ptr<Disc_file> disc;  // the data track as the job reads it, checked
};

// names: the chosen files, in the working directory. The pick is a file that names the others
// (a cue sheet, a CloneCD control file) when one was chosen; else the one file chosen; else,
// among those with a suffix of the image forms (or all, when none has), the first that passes
// the game's check and holds a whole file table, whatever their order. Throws the message for
// the player: the first candidate's when none passes, and for a cue sheet that names a file
// not chosen, which one.
Page_pick check_pick(const std::vector<std::string>& names);

// What the page tells the player it found in pick: "Cue sheet with 2 tracks: data track
// S (Track 1).bin".
std::string pick_summary(const Page_pick& pick);
