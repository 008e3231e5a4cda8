// The page's option controls as the jobs' option set: every row's value as a whole number, in
// the option table's order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/option_set.h"

// "v0,v1,…": one value per row of the option table, each below the row's count. Throws
// std::invalid_argument for a list the page cannot have sent.
std::vector<uint64_t> parse_row_values(std::string_view text);

Option_set options_from_values(const std::vector<uint64_t>& values);
std::vector<uint64_t> values_from_options(const Option_set& options);

// What the page builds its controls from: the option table, the outputs it offers (word, text,
// help) and the image forms it reads (their suffixes and companions).
std::string option_rows_json();
