// The widgets of the main layout that the program reads and drives.
#pragma once

#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;

// The widgets of one row of the option table.
struct Option_widgets {
    std::vector<QRadioButton*> buttons;  // by choice; nullptr where the table names no button
    QWidget* widget = nullptr;           // check box, spin button or edit box of the row
};

struct Widget_handles {
    QPushButton* export_button = nullptr;
    QPushButton* import_button = nullptr;
    QPushButton* randomize_button = nullptr;
    // The image box (named after the image stream krv_bin) and the DATAFILE folder box (named
    // after ENEMYSET.BIN, the first file it must hold); established names, kept on purpose.
    QLineEdit* krv_bin_edit_box = nullptr;
    QLineEdit* enemyset_bin_edit_box = nullptr;
    // The widgets the window drives itself besides reading them through options below.
    QCheckBox* multiplier_check_box = nullptr;
    QLineEdit* multiplier_edit_box = nullptr;  // typed into; committed to the spin button
    QDoubleSpinBox* multiplier_spin_button = nullptr;
    // Beyond the options: the two path dialog buttons, the menu bar and the seed.
    QPushButton* image_dialog_button = nullptr;
    QPushButton* folder_dialog_button = nullptr;
    QMenuBar* menu_bar = nullptr;
    QAction* test_run_action = nullptr;  // the menu's "Test run (no image written)"
    QLineEdit* seed_edit_box = nullptr;
    QLabel* seed_label = nullptr;
    // Where Randomize writes: the image, a new image or a patch.
    QComboBox* output_combo_box = nullptr;
    // The option widgets by option table row, as the table names them.
    std::vector<Option_widgets> options;
};

// A choice's radio button (nullptr where no button stands for it) and a flag's check box.
QRadioButton* choice_button(const Widget_handles& handles, const std::string& field,
                            std::size_t choice);
QCheckBox* option_check_box(const Widget_handles& handles, const std::string& field);

// Finds every handle below root by object name and type. Throws std::runtime_error
// "Layout " + entry + " lacks widget " + name for the first one missing or of another type.
Widget_handles find_handles(QWidget& root, const std::string& entry);

// Finds one widget below root by object name and type; a widget of another type counts as
// missing.
template <class Widget>
Widget* find_widget(QWidget& root, const std::string& entry, const char* name) {
    auto* widget = root.findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        throw std::runtime_error("Layout " + entry + " lacks widget " + name);
    }
    return widget;
}
