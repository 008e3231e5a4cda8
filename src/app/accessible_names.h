// Names and descriptions that screen readers read (Qt's accessibility, AT-SPI on Linux).
#pragma once

class QWidget;
class QMenuBar;

// Gives every control below root an accessible name (its caption, or what its box holds) and a
// description (its tool tip), where the layout gave none; the menu bar's entries get tips.
void name_controls(QWidget& root);
