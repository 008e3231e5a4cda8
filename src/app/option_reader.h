// The option panels and the seed box as the jobs' option set.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "jobs/messages.h"  // bad_seed_message
#include "jobs/option_set.h"

struct Widget_handles;

// In every radio group the first checked button in the jobs' order wins. Throws
// std::runtime_error bad_seed_message when the seed box holds anything but such a number.
Option_set read_options(const Widget_handles& handles);
// Every option but the seed, which stays unset; never throws.
Option_set read_options_but_seed(const Widget_handles& handles);

// Empty text (spaces aside) means no seed: the job takes the clock.
std::optional<uint32_t> parse_seed(const QString& text);
