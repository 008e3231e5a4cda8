// The widgets of the main layout that the program reads and drives.
#pragma once

#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;

struct Widget_handles {
    QPushButton* export_button = nullptr;
    QPushButton* import_button = nullptr;
    QPushButton* randomize_button = nullptr;
    QLineEdit* krv_bin_edit_box = nullptr;
    QLineEdit* enemyset_bin_edit_box = nullptr;
    QRadioButton* vexling_no_restriction_radio_button = nullptr;
    QRadioButton* vexling_restriction_radio_button = nullptr;
    QRadioButton* skill_no_restriction_radio_button = nullptr;
    QRadioButton* skill_restriction_radio_button = nullptr;
    QRadioButton* overworld_no_radio_button = nullptr;
    QRadioButton* overworld_random_radio_button = nullptr;
    QRadioButton* overworld_maintain_radio_button = nullptr;
    QRadioButton* overworld_chaos_radio_button = nullptr;
    QRadioButton* innate_skill_no_radio_button = nullptr;
    QRadioButton* innate_skill_yes_radio_button = nullptr;
    QRadioButton* innate_skill_chaos_radio_button = nullptr;
    QRadioButton* vexling_evolution_no_radio_button = nullptr;
    QRadioButton* vexling_evolution_yes_radio_button = nullptr;
    QRadioButton* vexling_evolution_chaos_radio_button = nullptr;
    QCheckBox* domain_music_check_box = nullptr;
    QCheckBox* uncatchable_check_box = nullptr;
    QCheckBox* multiplier_check_box = nullptr;
    QLineEdit* multiplier_edit_box = nullptr;
    QDoubleSpinBox* multiplier_spin_button = nullptr;
    QRadioButton* safety_no_radio_button = nullptr;
    QRadioButton* vanilla_yes_radio_button = nullptr;
    QRadioButton* alternative_yes_radio_button = nullptr;
    QCheckBox* tech_animation_check_box = nullptr;
    // Beyond the options: the two path dialog buttons, the menu bar and the seed.
    QPushButton* image_dialog_button = nullptr;
    QPushButton* folder_dialog_button = nullptr;
    QMenuBar* menu_bar = nullptr;
    QLineEdit* seed_edit_box = nullptr;
    QLabel* seed_label = nullptr;
};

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
