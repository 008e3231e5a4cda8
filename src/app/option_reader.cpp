#include "app/option_reader.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "app/widget_handles.h"

namespace {
template <class Choice>
Choice first_checked(std::initializer_list<std::pair<const QRadioButton*, Choice>> group,
                     Choice otherwise) {
    for (const auto& [button, choice] : group) {
        if (button->isChecked()) {
            return choice;
        }
    }
    return otherwise;
}
}  // namespace

std::optional<uint32_t> parse_seed(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool all_digits = true;
    for (const QChar c : trimmed) {
        all_digits = all_digits && c >= u'0' && c <= u'9';
    }
    bool ok = false;
    const qulonglong value = trimmed.toULongLong(&ok);
    if (!all_digits || !ok || value > UINT32_MAX) {
        throw std::runtime_error(bad_seed_message);
    }
    return static_cast<uint32_t>(value);
}

Option_set read_options(const Widget_handles& h) {
    Option_set options;
    options.models = first_checked<Model_choice>(
        {{h.overworld_no_radio_button, Model_choice::no},
         {h.overworld_random_radio_button, Model_choice::random},
         {h.overworld_chaos_radio_button, Model_choice::chaos},
         {h.overworld_maintain_radio_button, Model_choice::maintain_type}},
        Model_choice::none);
    options.moves =
        first_checked<Move_choice>({{h.skill_restriction_radio_button, Move_choice::rank},
                                    {h.skill_no_restriction_radio_button, Move_choice::any}},
                                   Move_choice::none);
    options.creatures = first_checked<Creature_choice>(
        {{h.vexling_restriction_radio_button, Creature_choice::rank},
         {h.vexling_no_restriction_radio_button, Creature_choice::any}},
        Creature_choice::none);
    options.innate =
        first_checked<Innate_choice>({{h.innate_skill_no_radio_button, Innate_choice::no},
                                      {h.innate_skill_yes_radio_button, Innate_choice::rank},
                                      {h.innate_skill_chaos_radio_button, Innate_choice::chaos}},
                                     Innate_choice::none);
    options.evolutions = first_checked<Evolution_choice>(
        {{h.vexling_evolution_no_radio_button, Evolution_choice::no},
         {h.vexling_evolution_yes_radio_button, Evolution_choice::rank},
         {h.vexling_evolution_chaos_radio_button, Evolution_choice::chaos}},
        Evolution_choice::none);
    options.uncatchable = h.uncatchable_check_box->isChecked();
    // The third safety button is not read: neither of the other two checked stands for it.
    options.safety =
        first_checked<Safety_choice>({{h.vanilla_yes_radio_button, Safety_choice::vanilla},
                                      {h.alternative_yes_radio_button, Safety_choice::alternative}},
                                     Safety_choice::off);
    options.multiplier_enabled = h.multiplier_check_box->isChecked();
    // The spin button's value, never the edit box's text.
    options.multiplier = h.multiplier_spin_button->value();
    options.tech_effects = h.tech_animation_check_box->isChecked();
    options.domain_music = h.domain_music_check_box->isChecked();
    options.seed = parse_seed(h.seed_edit_box->text());
    return options;
}
