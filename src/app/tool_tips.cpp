/*
 * Answers two style questions for the whole interface and hangs the option table's texts on the
 * widgets. The table names widgets by object name, and find_widget looks each one up below the
 * root, so table and layout must agree.
 */
#include "app/tool_tips.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "app/widget_handles.h"
#include "jobs/option_table.h"

namespace {
void set_tip(QWidget* widget, const char* text) {
    widget->setToolTip(QString::fromUtf8(text));
}
}  // namespace

int Tool_tip_style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* return_data) const {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
        return tool_tip_delay_ms;
    }
    // Alt reaches the menu from the keyboard on every platform.
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) {
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, return_data);
}

void attach_tool_tips(QWidget& root, const std::string& entry) {
    for (const Option_row& row : option_table()) {
        for (const Option_choice& choice : row.choices) {
            // Both tests are needed: a choice may have no button, and a button may have no text.
            // Rows without a text are skipped before the lookup, so their widgets are not required
            // here.
            if (choice.widget != nullptr && choice.tool_tip != nullptr) {
                set_tip(find_widget<QRadioButton>(root, entry, choice.widget), choice.tool_tip);
            }
        }
        if (row.widget_tool_tip != nullptr) {
            // Looked up as a plain QWidget, since the row's widget may be a check box, a spin
            // button or an edit box.
            set_tip(find_widget<QWidget>(root, entry, row.widget), row.widget_tool_tip);
        }
        if (row.heading_tool_tip != nullptr) {
            set_tip(find_widget<QLabel>(root, entry, row.heading), row.heading_tool_tip);
        }
    }
}
