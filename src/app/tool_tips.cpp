#include "app/tool_tips.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <array>

#include "app/widget_handles.h"

namespace {
enum class Kind { radio_button, check_box, label };

struct Tip {
    const char* name;
    Kind kind;
    const char* text;
};

constexpr std::array tips{
    Tip{"RadioButton2", Kind::radio_button, "A rookie can be randomized into a mega"},
    Tip{"RadioButton1", Kind::radio_button, "A rookie can only be replaced by other rookies"},
    Tip{"RadioButton3", Kind::radio_button, "A rookie can have mega techs."},
    Tip{"RadioButton4", Kind::radio_button, "A rookie can only have rookie techs"},
    Tip{"RadioButton6", Kind::radio_button, "Don't randomize models"},
    Tip{"RadioButton8", Kind::radio_button, "Randomize models within all vexling model options"},
    Tip{"RadioButton5", Kind::radio_button,
        "Randomize models only within the same type (Vaccine, Virus, Data) of the original "
        "model"},
    Tip{"RadioButton7", Kind::radio_button,
        "Randomize models within all possible options (vexbeetles, chests...)"},
    Tip{"RadioButton10", Kind::radio_button, "Don't randomize innate techs"},
    Tip{"RadioButton12", Kind::radio_button,
        "Randomize innate techs only within the original rank (rookie, champion, ultimate, "
        "mega)"},
    Tip{"RadioButton11", Kind::radio_button,
        "Randomize innate techs within all possible options (including boss moves)"},
    Tip{"RadioButton13", Kind::radio_button, "Don't randomize vexolutions"},
    Tip{"RadioButton14", Kind::radio_button,
        "Randomize vexolutions only within the original rank (rookie, champion, ultimate, "
        "mega)"},
    Tip{"RadioButton15", Kind::radio_button,
        "Randomize vexolutions within all possible options (a rookie can vexolve into a mega)"},
    Tip{"domainMusicCheckBox", Kind::check_box,
        "Randomize the music that plays when navigating domains?"},
    Tip{"uncatchableCheckBox", Kind::check_box, "Add uncatchable/hidden vexlings to the pool?"},
    Tip{"multiplierCheckBox", Kind::check_box, "Multiply the Exp/Bits of the original encounter?"},
    Tip{"vanillaYesRadioButton", Kind::radio_button,
        "Make sure the necessary vexling for progression (shellark, dragwing, tuskseal and "
        "armorox) appear on their original locations?"},
    Tip{"alternativeYesRadioButton", Kind::radio_button,
        "Make sure the necessary vexling for progression (blockling, hoofguard and ironward) "
        "appear on their original locations?"},
    Tip{"techAnimationCheckBox", Kind::check_box,
        "Randomize the visual effects of techs (power remains unchanged)?"},
    Tip{"Label3", Kind::label,
        "Randomize vexlings only within their original rank (rookie, champion, ultimate, "
        "mega)?"},
    Tip{"Label4", Kind::label,
        "Randomize techs only within their original rank (rookie, champion, ultimate, mega)?"},
    Tip{"Label5", Kind::label, "Randomize the models seen when navigating the domains?"},
    Tip{"Label6", Kind::label, "Randomize the innate techs (the one learned when leveling up)?"},
    Tip{"Label8", Kind::label, "Randomize the vexolutions?"},
};

QWidget* find_tip_widget(QWidget& root, const std::string& entry, const Tip& tip) {
    switch (tip.kind) {
        case Kind::radio_button:
            return find_widget<QRadioButton>(root, entry, tip.name);
        case Kind::check_box:
            return find_widget<QCheckBox>(root, entry, tip.name);
        case Kind::label:
            break;
    }
    return find_widget<QLabel>(root, entry, tip.name);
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
    for (const Tip& tip : tips) {
        find_tip_widget(root, entry, tip)->setToolTip(QString::fromUtf8(tip.text));
    }
}
