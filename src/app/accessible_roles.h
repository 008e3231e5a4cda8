// The roles screen readers see where Qt's own would mislead: the main window is a window, each
// option panel a group named by its heading, a message box an alert, every other child window
// a dialog, and an empty frame drawn for looks a filler.
#pragma once

class QWidget;

// A child window with this property set to true reads as an alert (a message or a question).
inline constexpr char alert_property[] = "accessibleAlert";

// Adds the roles to Qt's accessibility, once for the application; later calls change nothing.
void install_accessible_roles();
