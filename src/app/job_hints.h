// The line the window adds under a job's error to say what the player can do about it.
#pragma once

#include <QString>
#include <exception>

// Whether the window offers outputs that leave the image alone (a new image, a patch); the
// hints name them once it does.
inline constexpr bool offers_other_outputs = true;

inline constexpr const char* missing_data_hint =
    offers_other_outputs ? "Export the data files from the clean image first, or choose New "
                           "image or Patch, which need no folder."
                         : "Export the data files from the clean image first.";
inline constexpr const char* read_only_image_hint =
    offers_other_outputs ? "The image is read-only; make it writable or choose New image or Patch."
                         : "The image is read-only; make it writable.";
// Import and the test job have no other output to offer.
inline constexpr char import_missing_data_hint[] =
    "Export the data files from the clean image first.";
inline constexpr char import_read_only_image_hint[] = "The image is read-only; make it writable.";

// Which hints a job's failures get: the randomize job's name the other outputs, import's and
// the test job's do not, and export's none at all (it only reads the image and writes the
// folder).
enum class Hint_wording { randomize, import, none };

// The error's message as it stands, then on a line of its own the hint that fits, for the two
// failures the jobs mark as mendable (Hinted_error): a data file missing from the folder, an
// image that cannot be opened for writing.
QString job_error_text(const std::exception& error, Hint_wording wording);
