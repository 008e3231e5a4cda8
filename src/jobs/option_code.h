// The settings code of a job: every option of an Option_set and the seed in one line.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/option_set.h"

// The canonical code of options with seed (options.seed is not read). Throws
// std::invalid_argument for a multiplier the code cannot hold (negative).
std::string option_code(const Option_set& options, uint32_t seed);

// The options and seed (in .seed) a code of any version up to the one this release writes
// gives, in any form a player may type. Throws Settings_code_error with the text as typed.
Option_set options_from_code(const std::string& text);
