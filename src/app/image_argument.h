// The disc image named on the command line, as a file manager starts the program with one.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Widget_handles;

// The one argument when it is not the layout switch "-b" nor another dash option.
std::optional<std::string> image_argument(const std::vector<std::string>& arguments);

// Puts the image argument, if any, into the image box. The action buttons keep their rule: with
// no DATAFILE folder chosen yet they stay disabled.
void preset_image(const Widget_handles& handles, const std::vector<std::string>& arguments);
