#include "app/option_writer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app/widget_handles.h"
#include "jobs/option_table.h"

namespace {

// Auto-exclusive buttons cannot all be unchecked; with exclusion off for the moment they can.
void check_only(const Option_widgets& widgets, uint64_t value) {
    for (std::size_t i = 0; i < widgets.buttons.size(); ++i) {
        QRadioButton* button = widgets.buttons[i];
        if (button == nullptr) {
            continue;
        }
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(i == value);
        button->setAutoExclusive(exclusive);
    }
}

}  // namespace

// Rows in table order: a check box that enables a row (the multiplier's) comes before it, so
// the value set after the box is not reset by checking it.
void write_options(const Widget_handles& h, const Option_set& options) {
    for (const Option_row& row : option_table()) {
        const Option_widgets& widgets = h.options.at(row.index);
        const uint64_t value = row.get(options);
        switch (row.kind) {
            case Option_kind::choice:
                check_only(widgets, value);
                break;
            case Option_kind::flag:
                static_cast<QCheckBox*>(widgets.widget)->setChecked(value != 0);
                break;
            case Option_kind::whole:
                static_cast<QDoubleSpinBox*>(widgets.widget)->setValue(static_cast<double>(value));
                break;
            case Option_kind::seed:
                static_cast<QLineEdit*>(widgets.widget)
                    ->setText(value == 0 ? QString() : QString::number(value - 1));
                break;
        }
    }
}
