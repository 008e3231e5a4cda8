// The inverse of read_options: an option set shown in the option panels and the seed box.
#pragma once

#include "jobs/option_set.h"

struct Widget_handles;

// Checks the button of every radio group's value (none of them for an unchecked group; the
// third safety button for safety off), sets every check box, the multiplier and the seed box
// (emptied for no seed). read_options then gives options back.
void write_options(const Widget_handles& handles, const Option_set& options);
