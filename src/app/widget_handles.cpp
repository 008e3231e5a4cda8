/*
 * Looks up the main layout's widgets by object name and type, so that a missing or mistyped one
 * throws during the lookup and not at first use. The fixed handles are filled first, then one
 * entry per option row in table order. The two accessors at the end depend on that order, because
 * they index the entries with the row's own index. The pointers own nothing: the widgets stay with
 * their Qt parents.
 */
#include "app/widget_handles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "app/output_choice.h"
#include "jobs/option_table.h"

namespace {

Option_widgets find_option_widgets(QWidget& root, const std::string& entry, const Option_row& row) {
    Option_widgets widgets;
    for (const Option_choice& choice : row.choices) {
        // A null keeps the place of a choice without a button, so positions match the row's
        // choices: names A, none, B give A, null, B.
        widgets.buttons.push_back(choice.widget == nullptr
                                      ? nullptr
                                      : find_widget<QRadioButton>(root, entry, choice.widget));
    }
    switch (row.kind) {
        case Option_kind::choice:
            // The buttons found above are all such a row has; widget stays null.
            break;
        case Option_kind::flag:
            widgets.widget = find_widget<QCheckBox>(root, entry, row.widget);
            break;
        case Option_kind::whole:
            widgets.widget = find_widget<QDoubleSpinBox>(root, entry, row.widget);
            break;
        case Option_kind::seed:
            widgets.widget = find_widget<QLineEdit>(root, entry, row.widget);
            break;
    }
    return widgets;
}

}  // namespace

Widget_handles find_handles(QWidget& root, const std::string& entry) {
    Widget_handles h;
    // Widget is deduced from the handle's declared type, so changing a field's type also changes
    // which widget is accepted.
    auto find = [&]<class Widget>(Widget*& handle, const char* name) {
        handle = find_widget<Widget>(root, entry, name);
    };
    find(h.export_button, "Button1");
    find(h.import_button, "Button2");
    find(h.randomize_button, "Button4");
    find(h.krv_bin_edit_box, "EditBox1");
    find(h.enemyset_bin_edit_box, "EditBox2");
    find(h.multiplier_check_box, "multiplierCheckBox");
    find(h.multiplier_edit_box, "multiplierEditBox");
    find(h.multiplier_spin_button, "multiplierSpinButton");
    find(h.image_dialog_button, "Button5");
    find(h.folder_dialog_button, "Button6");
    find(h.menu_bar, "MenuBar");
    find(h.test_run_action, "actionTestRun");
    find(h.seed_edit_box, "seedEditBox");
    find(h.seed_label, "seedLabel");
    find(h.output_combo_box, output_combo_box_name);
    for (const Option_row& row : option_table()) {
        h.options.push_back(find_option_widgets(root, entry, row));
    }
    return h;
}

QRadioButton* choice_button(const Widget_handles& handles, const std::string& field,
                            std::size_t choice) {
    // A choice past the row's last one throws std::out_of_range; null means only that no button
    // stands for it.
    return handles.options.at(option_row(field).index).buttons.at(choice);
}

// The field must name a flag row: the static cast does not check, and only those rows hold a
// QCheckBox. A choice row gives null.
QCheckBox* option_check_box(const Widget_handles& handles, const std::string& field) {
    return static_cast<QCheckBox*>(handles.options.at(option_row(field).index).widget);
}
