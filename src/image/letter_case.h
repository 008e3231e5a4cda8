// Letter case for names and cue commands compared ignoring it: byte by byte, as the C library's
// toupper and tolower change them.
#pragma once

#include <string>
#include <string_view>

std::string upper_case(std::string_view text);
std::string lower_case(std::string_view text);
