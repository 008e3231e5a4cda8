// The line the window adds under a job's error to say what the player can do about it.
#pragma once

#include <QString>
#include <exception>

// Which hints a job's failures get: the randomize job's name the other outputs, import's and
// the test job's do not, and export's none at all (it only reads the image and writes the
// folder).
enum class Hint_wording { randomize, import, none };

// The error's message as it stands, then on a line of its own the hint that fits, for the two
// failures the jobs mark as mendable (Hinted_error): a data file missing from the folder, an
// image that cannot be opened for writing.
QString job_error_text(const std::exception& error, Hint_wording wording);
