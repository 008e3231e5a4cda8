/*
 * Moves one set of choices between three places: the widgets, a Choices value and the settings. At
 * construction the widgets are read as defaults, the kept values are laid over them and shown, and
 * only then are the change signals connected. From there each change writes the whole set again,
 * except while show() is still filling the widgets.
 */
#include "app/remembered_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <stdexcept>

#include "app/option_reader.h"
#include "app/option_writer.h"
#include "app/output_choice.h"
#include "app/remembered_paths.h"
#include "app/widget_handles.h"
#include "jobs/option_table.h"

namespace {
constexpr char options_group[] = "options/";
constexpr char seed_key[] = "seedBox";
constexpr char spoiler_key[] = "spoiler";
constexpr char output_key[] = "output";

// The slash makes a settings group, so the seed text is kept under "options/seedBox", apart from
// keys outside that group.
QString key(const char* name) {
    return QString::fromLatin1(options_group) + QString::fromLatin1(name);
}

// Only a seed the box would accept comes back; anything else leaves the box empty.
QString usable_seed(const QString& text) {
    try {
        // The test asks whether a seed is present, not whether it is nonzero, so "0" comes back as
        // a seed.
        return parse_seed(text) ? text.trimmed() : QString();
    } catch (const std::runtime_error&) {
        return QString();
    }
}
}  // namespace

Remembered_options::Remembered_options(const Widget_handles& handles, QCheckBox& spoiler,
                                       QObject& parent)
    : QObject(&parent),
      handles_(handles),
      spoiler_(spoiler),
      settings_(QSettings::NativeFormat, QSettings::UserScope, settings_name, settings_name) {
    // This must come before anything is shown, or the last run's choices would pass for the
    // layout's defaults.
    defaults_ = shown();
    show(remembered(defaults_));
    keep_on_changes();
}

void Remembered_options::reset() {
    show(defaults_);
    // show() suppresses keeping, so the defaults have to be kept explicitly.
    keep();
}

Remembered_options::Choices Remembered_options::shown() const {
    // The seed is taken as text because half-typed text need not be a number, and reading it as
    // one would throw.
    return {read_options_but_seed(handles_), handles_.seed_edit_box->text(), spoiler_.isChecked(),
            &chosen_output(*handles_.output_combo_box)};
}

void Remembered_options::show(const Choices& choices) {
    showing_ = true;  // one consistent set is kept afterwards, not each step of it
    write_options(handles_, choices.options);
    // Must follow write_options, which empties the seed box because the seed in these options is
    // unset.
    handles_.seed_edit_box->setText(choices.seed_text);
    spoiler_.setChecked(choices.spoiler);
    choose_output(*handles_.output_combo_box, *choices.output);
    showing_ = false;
}

// Each value is checked against its row; a missing or foreign one keeps the fallback's.
Remembered_options::Choices Remembered_options::remembered(const Choices& fallback) const {
    Choices choices = fallback;
    for (const Option_row& row : option_table()) {
        const QVariant value = settings_.value(key(row.field));
        bool whole = false;
        const qulonglong number = value.toULongLong(&whole);
        // A row with a value_count of 3 takes 0, 1 and 2; a kept 3, or text that is no number,
        // leaves the fallback's value.
        if (row.kind != Option_kind::seed && value.isValid() && whole && number < row.value_count) {
            row.set(choices.options, number);
        }
    }
    // Asking for the key tells a seed box kept empty from one never kept: the first overrides the
    // fallback, the second does not.
    if (settings_.contains(key(seed_key))) {
        choices.seed_text = usable_seed(settings_.value(key(seed_key)).toString());
    }
    if (settings_.contains(key(spoiler_key))) {
        choices.spoiler = settings_.value(key(spoiler_key)).toBool();
    }
    const std::string word = settings_.value(key(output_key)).toString().toStdString();
    // An unknown word gives null, so output keeps the fallback's row and is never null.
    if (const Output_row* output = output_by_word(word)) {
        choices.output = output;
    }
    return choices;
}

void Remembered_options::keep() {
    // Widget signals raised inside show() end up here; writing then would store a mix of old and
    // new choices.
    if (showing_) {
        return;
    }
    const Choices choices = shown();
    for (const Option_row& row : option_table()) {
        if (row.kind != Option_kind::seed) {
            settings_.setValue(key(row.field), qulonglong{row.get(choices.options)});
        }
    }
    // The text is kept even when it is no valid seed; usable_seed sorts that out when it is read
    // back.
    settings_.setValue(key(seed_key), choices.seed_text.trimmed());
    settings_.setValue(key(spoiler_key), choices.spoiler);
    // The word is stored rather than the position, so reordering the rows does not change what a
    // kept choice means.
    settings_.setValue(key(output_key), QString::fromLatin1(choices.output->word));
}

void Remembered_options::keep_on_changes() {
    const auto keep_now = [this] { keep(); };
    for (const Option_widgets& widgets : handles_.options) {
        for (QRadioButton* button : widgets.buttons) {
            // A group may have empty places for buttons, which hold null.
            if (button != nullptr) {
                connect(button, &QAbstractButton::toggled, this, keep_now);
            }
        }
        // The cast gives null for a null pointer or another widget type, so a row without a single
        // widget passes through all three tests unconnected.
        if (auto* box = qobject_cast<QCheckBox*>(widgets.widget)) {
            connect(box, &QAbstractButton::toggled, this, keep_now);
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(widgets.widget)) {
            connect(spin, &QDoubleSpinBox::valueChanged, this, keep_now);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widgets.widget)) {
            // This also covers the seed box, which is the widget of the seed row.
            connect(edit, &QLineEdit::textChanged, this, keep_now);
        }
    }
    connect(&spoiler_, &QAbstractButton::toggled, this, keep_now);
    connect(handles_.output_combo_box, &QComboBox::currentIndexChanged, this, keep_now);
}
