// The About window: the pack's "About.txt" layout with the program's version filled in.
#pragma once

class Child_window;
class QWidget;
class Texture_loader;

// Opens it over an overlay like every focused window. Throws the pack's messages and
// Gui_error when "About.txt" cannot be loaded. A layout without a "numeric_version" label
// shows no version.
Child_window& open_about_window(QWidget& gui, Texture_loader& textures);
