// Whether the process that left a file behind still runs.
#pragma once

#include <cstdint>

int64_t current_process_id();

// True while a process of that number runs (one of another user's included); false for 0 and
// negative numbers.
bool process_is_running(int64_t pid);
