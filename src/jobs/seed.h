// A job's seed, for every front end: the seed given, or the clock's seconds when the job starts;
// the seed as a player types it into a box; and the whole numbers the front ends read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "jobs/option_set.h"

// Decimal digits only (no sign, no spaces), at most highest; none for anything else.
std::optional<uint64_t> whole_number(std::string_view text, uint64_t highest);

// The current time in whole seconds since 1970, as a seed.
uint32_t clock_seed();

// options with their seed drawn from the clock when none is given.
Option_set with_seed(Option_set options);

// A seed box's text: none when blank (the job then takes the clock's), else a whole number
// from 0 to 4294967295, white space around it allowed. Throws std::runtime_error with
// bad_seed_message otherwise.
std::optional<uint32_t> read_seed_text(std::string_view text);
