#include "app/widget_handles.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

Widget_handles find_handles(QWidget& root, const std::string& entry) {
    Widget_handles h;
    auto find = [&]<class Widget>(Widget*& handle, const char* name) {
        handle = find_widget<Widget>(root, entry, name);
    };
    find(h.export_button, "Button1");
    find(h.import_button, "Button2");
    find(h.randomize_button, "Button4");
    find(h.krv_bin_edit_box, "EditBox1");
    find(h.enemyset_bin_edit_box, "EditBox2");
    find(h.vexling_no_restriction_radio_button, "RadioButton2");
    find(h.vexling_restriction_radio_button, "RadioButton1");
    find(h.skill_no_restriction_radio_button, "RadioButton3");
    find(h.skill_restriction_radio_button, "RadioButton4");
    find(h.overworld_no_radio_button, "RadioButton6");
    find(h.overworld_random_radio_button, "RadioButton8");
    find(h.overworld_maintain_radio_button, "RadioButton5");
    find(h.overworld_chaos_radio_button, "RadioButton7");
    find(h.innate_skill_no_radio_button, "RadioButton10");
    find(h.innate_skill_yes_radio_button, "RadioButton12");
    find(h.innate_skill_chaos_radio_button, "RadioButton11");
    find(h.vexling_evolution_no_radio_button, "RadioButton13");
    find(h.vexling_evolution_yes_radio_button, "RadioButton14");
    find(h.vexling_evolution_chaos_radio_button, "RadioButton15");
    find(h.domain_music_check_box, "domainMusicCheckBox");
    find(h.uncatchable_check_box, "uncatchableCheckBox");
    find(h.multiplier_check_box, "multiplierCheckBox");
    find(h.multiplier_edit_box, "multiplierEditBox");
    find(h.multiplier_spin_button, "multiplierSpinButton");
    find(h.safety_no_radio_button, "safetyNoRadioButton");
    find(h.vanilla_yes_radio_button, "vanillaYesRadioButton");
    find(h.alternative_yes_radio_button, "alternativeYesRadioButton");
    find(h.tech_animation_check_box, "techAnimationCheckBox");
    find(h.image_dialog_button, "Button5");
    find(h.folder_dialog_button, "Button6");
    find(h.menu_bar, "MenuBar");
    find(h.seed_edit_box, "seedEditBox");
    find(h.seed_label, "seedLabel");
    return h;
}
