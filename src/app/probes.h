// Hooks for measurements and screenshots, switched on by environment variables.
#pragma once

class QWidget;

// Prints "first-frame-epoch-ns " and the wall clock in nanoseconds, then quits.
inline constexpr char first_frame_variable[] = "KRV_FIRST_FRAME_EXIT";
// Saves a picture of the whole window to the named file and quits; status 1 when the file
// cannot be written.
inline constexpr char screenshot_variable[] = "KRV_SCREENSHOT";

// Installs what the environment asks for on the window, before it is shown.
void install_probes(QWidget& window);
