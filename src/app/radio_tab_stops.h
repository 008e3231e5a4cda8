// Tab into a radio group lands on its checked button, as on every desktop: Space there never
// changes the option, and arrows move the choice.
#pragma once

#include <vector>

class QObject;
class QRadioButton;

// Only the checked button of each group (the first where none is checked) takes Tab; the others
// keep the mouse and the arrow keys. Follows every change of the checked button; lives as long
// as owner.
void keep_tab_on_checked_buttons(const std::vector<std::vector<QRadioButton*>>& groups,
                                 QObject& owner);
