// Names and descriptions that screen readers read (Qt's accessibility, AT-SPI on Linux).
#pragma once

class QWidget;
class QMenuBar;

// Gives every control below root an accessible name (its caption, or what its box holds; a
// radio button's says its panel: "Map models: Unchanged"; a clear button's its box) and a
// description (its tool tip), and every panel the name of its heading, where the layout gave
// none; the menu bar's entries get tips.
void name_controls(QWidget& root);
