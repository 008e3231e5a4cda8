// Qt Designer layouts read out of the resource pack.
#pragma once

#include <string>

class QWidget;
class Texture_loader;

// Builds the widgets of the pack entry as a child of parent, the pictures it names shown
// through textures. Throws the pack's messages, and Gui_error when the layout does not parse.
QWidget* load_layout(const std::string& entry, QWidget& parent, Texture_loader& textures);
