// The window's own look whatever the desktop sets: Fusion (with the window's tool-tip delay),
// the window's palette and fonts sized in pixels, so that a desktop font of any size, a dark
// or high-contrast theme, another style or a platform theme never cut off or hide a text.
#pragma once

// The size the layouts are drawn for (9 pt at 96 dpi); the layouts' own sizes are pixels too.
inline constexpr int window_font_pixels = 12;

// On the application, before the window's widgets are made: every widget, box, dialog, menu
// and tool tip takes it. Any other application-wide style, palette or font is replaced.
void use_window_look();
