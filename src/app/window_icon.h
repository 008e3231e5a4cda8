// The window icon from the pack entry "icon.png".
#pragma once

class QWidget;

// Throws the pack's messages when the entry is missing or unreadable; bytes that do not decode
// leave the default icon.
void set_window_icon(QWidget& window);
