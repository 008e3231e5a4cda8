// The page's option controls as the jobs' option set: every row's value as a whole number, in
// the option table's order, and the seed box's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/option_set.h"

// Empty text (spaces aside) means no seed; anything but a whole number from 0 to 4294967295
// throws std::runtime_error with the seed box's message.
std::optional<uint32_t> parse_seed_text(std::string_view text);

// "v0,v1,…": one value per row of the option table, each below the row's count. Throws
// std::invalid_argument for a list the page cannot have sent.
std::vector<uint64_t> parse_row_values(std::string_view text);

Option_set options_from_values(const std::vector<uint64_t>& values);
std::vector<uint64_t> values_from_options(const Option_set& options);

// The option table as the page builds its controls from it.
std::string option_rows_json();
