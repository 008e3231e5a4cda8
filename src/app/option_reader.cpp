/*
 * Turns the state of the option widgets into the Option_set that the jobs take. The option table
 * drives it: a row's index picks the widgets, its kind tells read_row how to get a number from
 * them, and its set stores that number. Seed rows are read in a separate pass, so callers can
 * leave them out.
 */
#include "app/option_reader.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/widget_handles.h"
#include "jobs/option_table.h"
#include "jobs/seed.h"

namespace {
// The first checked button in the table's order wins; none checked gives the row's fallback.
uint64_t checked_choice(const Option_row& row, const Option_widgets& widgets) {
    for (std::size_t i = 0; i < widgets.buttons.size(); ++i) {
        // A null button still uses up its index, so the choices after it keep their numbers.
        if (widgets.buttons[i] != nullptr && widgets.buttons[i]->isChecked()) {
            return i;
        }
    }
    return row.when_none_checked;
}

uint64_t read_row(const Option_row& row, const Option_widgets& widgets) {
    switch (row.kind) {
        case Option_kind::choice:
            return checked_choice(row, widgets);
        case Option_kind::flag:
            return static_cast<const QCheckBox*>(widgets.widget)->isChecked() ? 1 : 0;
        case Option_kind::whole: {
            // The spin button's value truncated as the job would, never the edit box's text.
            const double value = static_cast<const QDoubleSpinBox*>(widgets.widget)->value();
            // Values start at 0: with a value_count of 100, 250.9 becomes 99 and -3 becomes 0.
            const double highest = static_cast<double>(row.value_count - 1);
            return static_cast<uint64_t>(std::clamp(std::trunc(value), 0.0, highest));
        }
        case Option_kind::seed:
            break;
    }
    const std::optional<uint32_t> seed =
        parse_seed(static_cast<const QLineEdit*>(widgets.widget)->text());
    // Shifted by one so that 0 can mean no seed; widening first keeps 4294967295 + 1 from wrapping
    // to 0.
    return seed ? uint64_t{*seed} + 1 : 0;
}
}  // namespace

std::optional<uint32_t> parse_seed(const QString& text) {
    return read_seed_text(text.toStdString());
}

Option_set read_options(const Widget_handles& h) {
    Option_set options = read_options_but_seed(h);
    for (const Option_row& row : option_table()) {
        if (row.kind == Option_kind::seed) {
            row.set(options, read_row(row, h.options.at(row.index)));
        }
    }
    return options;
}

Option_set read_options_but_seed(const Widget_handles& h) {
    Option_set options;
    for (const Option_row& row : option_table()) {
        if (row.kind != Option_kind::seed) {
            row.set(options, read_row(row, h.options.at(row.index)));
        }
    }
    return options;
}
