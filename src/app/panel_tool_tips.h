// Tool tips of the widgets beyond the option table: the "Off" safety choice, the panel
// headings without one, the path, seed and multiplier boxes and the buttons.
#pragma once

class QWidget;

// Sets each tip on the widget of that name below root; a layout without the widget, or a
// widget that already has a tip, is left as it is.
void attach_panel_tool_tips(QWidget& root);
