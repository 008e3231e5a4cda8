/*
 * Gives one button per radio group the Tab focus and moves it whenever a button of the group is
 * toggled.
 */
#include "app/radio_tab_stops.h"

#include <QRadioButton>
#include <algorithm>

namespace {
void set_tab_stop(const std::vector<QRadioButton*>& group) {
    const auto checked = std::find_if(
        group.begin(), group.end(), [](const QRadioButton* button) { return button->isChecked(); });
    // front() needs a group with at least one button, which the caller ensures by skipping empty
    // ones.
    const QRadioButton* stop = checked != group.end() ? *checked : group.front();
    for (QRadioButton* button : group) {
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}
}  // namespace

void keep_tab_on_checked_buttons(const std::vector<std::vector<QRadioButton*>>& groups,
                                 QObject& owner) {
    for (const std::vector<QRadioButton*>& group : groups) {
        if (group.empty()) {
            continue;
        }
        set_tab_stop(group);
        for (QRadioButton* button : group) {
            // The lambda copies the group, as the caller's vectors may be gone when a button is
            // toggled.
            QObject::connect(button, &QAbstractButton::toggled, &owner,
                             [group] { set_tab_stop(group); });
        }
    }
}
