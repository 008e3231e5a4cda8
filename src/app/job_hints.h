// The line the window adds under a job's error to say what the player can do about it.
#pragma once

#include <QString>
#include <exception>
#include <string>

// Whether the window offers outputs that leave the image alone (a new image, a patch); the
// hints name them once it does.
inline constexpr bool offers_other_outputs = false;

inline constexpr const char* missing_data_hint =
    offers_other_outputs ? "Export the data files from the clean image first, or choose New "
                           "image or Patch, which need no folder."
                         : "Export the data files from the clean image first.";
inline constexpr const char* read_only_image_hint =
    offers_other_outputs ? "The image is read-only; make it writable or choose New image or Patch."
                         : "The image is read-only; make it writable.";

// The error's message as it stands, then on a line of its own the hint that fits: for a data
// file missing from folder (not the image itself), or for a file that exists but cannot be
// opened for writing. image is empty for the test job.
QString job_error_text(const std::exception& error, const std::string& image,
                       const std::string& folder);
