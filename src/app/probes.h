// Hooks for measurements and screenshots, switched on by environment variables.
#pragma once

#include <string>

class Main_window;
class QWidget;

// Prints "first-frame-epoch-ns " and the wall clock in nanoseconds, then quits.
inline constexpr char first_frame_variable[] = "KRV_FIRST_FRAME_EXIT";
// Prints "window-frame X Y W H", "screen-available X Y W H" (both in the window's own pixels)
// and "device-pixel-ratio R" after the first frame, then quits.
inline constexpr char geometry_variable[] = "KRV_GEOMETRY_EXIT";
// Saves a picture of the whole window to the named file and quits; status 1 when the file
// cannot be written.
inline constexpr char screenshot_variable[] = "KRV_SCREENSHOT";
// A layout entry shown in place of the one the clock picks, so pictures of each can be made.
inline constexpr char layout_variable[] = "KRV_LAYOUT";
// What the window shows before its first frame: "about" opens About, "randomize" runs the
// Randomize action on the paths given, "patch" does so with "Patch for emulators" chosen.
inline constexpr char scene_variable[] = "KRV_SCENE";

// "dark" gives the application a dark palette before the window is made, as a dark desktop
// theme does, so that pictures show how the window looks there.
inline constexpr char platform_palette_variable[] = "KRV_PLATFORM_PALETTE";

// The palette the environment asks for, on the application; before the window is made.
void apply_probed_palette();

// Installs what the environment asks for on the window, before it is shown.
void install_probes(QWidget& window);

// The layout entry the environment asks for, else chosen.
std::string probed_layout(const std::string& chosen);

// Sets up the scene the environment asks for, before the window is shown.
void stage_scene(Main_window& window);
