// The window's own colours: one complete light palette for every widget, box and dialog, so
// that a dark or high-contrast palette of the platform never meets the layouts' light panels.
#pragma once

#include <QPalette>

// Every colour role in every colour group set: dark text on light grounds (at least 4.5:1),
// disabled text at least 3:1.
QPalette window_palette();
