/*
 * Walks the widgets below a root and fills in accessible names and descriptions according to each
 * widget's kind. Texts come from a table keyed by object name, from a button's caption or from the
 * heading label of a panel, and pass through one setter that leaves texts already present alone.
 * Descriptions are copied from tool tips during the walk, so a tip set later does not reach them.
 * The menu bar goes its own way: its two texts are overwritten and its actions get tips.
 */
#include "app/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QWidget>
#include <array>

namespace {
// Pairs a widget's object name, matched exactly, with the words to read for it; renaming a widget
// in the layout silently drops its entry.
struct Name {
    const char* object;
    const char* name;
};

// Boxes have no caption of their own to read.
constexpr std::array box_names{
    Name{"EditBox1", "Game image"},
    Name{"EditBox2", "DATAFILE folder"},
    Name{"seedEditBox", "Seed"},
    Name{"settingsCodeEditBox", "Settings code"},
    Name{"multiplierEditBox", "Exp/Bits multiplier"},
    Name{"multiplierSpinButton", "Exp/Bits multiplier step"},
    Name{"outputComboBox", "Output"},
};

// The text is the menu entry's wording without its ampersand; a reworded entry no longer matches
// and keeps its default tip.
struct Entry_tip {
    const char* text;
    const char* tip;
};

constexpr std::array entry_tips{
    Entry_tip{"About", "The program's version, its makers and how to share a game"},
    Entry_tip{"Reset options",
              "Every option, the seed box, Write spoiler and the output as the window first "
              "showed them"},
    Entry_tip{"Test run (no image written)",
              "Randomize into the DATAFILE_test folder beside the DATAFILE folder; the image is "
              "not changed (as Randomize does while Left Ctrl is held)"},
};

// The table wins over the placeholder, which only line edits have. A combo or spin box missing
// from the table gives an empty string, which leaves its name unset.
QString box_name(const QWidget& widget) {
    for (const Name& entry : box_names) {
        if (widget.objectName() == QLatin1String(entry.object)) {
            return QString::fromLatin1(entry.name);
        }
    }
    if (const auto* box = qobject_cast<const QLineEdit*>(&widget)) {
        return box->placeholderText();
    }
    return {};
}

QString caption(const QAbstractButton& button) {
    return QString(button.text()).remove(u'&').remove(u'\u2026').trimmed();
}

// The heading of the panel a widget lies in, or nothing.
QString heading_of(const QWidget& panel) {
    // Direct children only, so a panel does not take the heading of a panel nested in it; the
    // first label marked as a heading wins.
    for (const QLabel* label : panel.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->property("role").toString() == QLatin1String("heading")) {
            return label->text();
        }
    }
    return {};
}

// A radio button says its group: several groups have an "Unchanged" or a "Same rank".
QString radio_name(const QRadioButton& button) {
    const QWidget* panel = button.parentWidget();
    const QString heading = panel != nullptr ? heading_of(*panel) : QString();
    return heading.isEmpty() ? caption(button) : heading + QStringLiteral(": ") + caption(button);
}

// Name and description are filled independently, so a layout may supply just one of them. Without
// a tool tip the description repeats the name's text. A second run keeps what the first one set.
void name(QWidget& widget, const QString& text) {
    if (widget.accessibleName().isEmpty() && !text.isEmpty()) {
        widget.setAccessibleName(text);
    }
    if (widget.accessibleDescription().isEmpty()) {
        widget.setAccessibleDescription(widget.toolTip().isEmpty() ? text : widget.toolTip());
    }
}

void name_menu_entries(QMenuBar& bar) {
    bar.setAccessibleName(QStringLiteral("Menu"));
    bar.setAccessibleDescription(QStringLiteral("About, Reset options and Test run"));
    for (QAction* action : bar.actions()) {
        for (const Entry_tip& entry : entry_tips) {
            // An action without a tip of its own reports its text without the ampersand, so
            // equality here means that no tip was set; a tip from elsewhere is kept.
            if (QString(action->text()).remove(u'&') == QLatin1String(entry.text) &&
                action->toolTip() == QString(action->text()).remove(u'&')) {
                action->setToolTip(QString::fromLatin1(entry.tip));
                action->setStatusTip(QString::fromLatin1(entry.tip));
            }
        }
    }
}
}  // namespace

// The order of the tests matters: a radio button is also a QAbstractButton and would lose its
// group's heading if tested later. The QFrame test compares the exact class, because labels derive
// from QFrame too and must not be treated as panels.
void name_controls(QWidget& root) {
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            name(*radio, radio_name(*radio));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A box's own clear button has an icon only; it says which box it clears.
            auto* box = qobject_cast<QLineEdit*>(button->parentWidget());
            // Both conditions are needed: a button with a caption keeps it even inside a line
            // edit, and an icon button elsewhere has no box to name.
            const bool clears = caption(*button).isEmpty() && box != nullptr;
            name(*button, clears ? QStringLiteral("Clear ") + box_name(*box) : caption(*button));
        } else if (widget->metaObject() == &QFrame::staticMetaObject) {
            // A panel is a group named by its heading (others are named in the layout).
            name(*widget, heading_of(*widget));
        } else if (auto* choice = qobject_cast<QComboBox*>(widget)) {
            name(*choice, box_name(*choice));
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            name(*spin, box_name(*spin));
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            // The field inside a spin box reads as the spin box.
            auto* owner = qobject_cast<QAbstractSpinBox*>(box->parentWidget());
            if (owner != nullptr) {
                name(*box, box_name(*owner));
            } else {
                name(*box, box_name(*box));
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            name_menu_entries(*bar);
        }
    }
}
