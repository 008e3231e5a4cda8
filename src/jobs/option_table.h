// Every option of a job in one table: its command-line flag and words, its default, its usage
// line, its log lines, the object names of its widgets and their tool tips. The command line,
// the usage text, the window and the settings code all read the options through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "jobs/option_set.h"

// How a row's value is given.
enum class Option_kind {
    choice,  // a radio group: one of choices; the command line takes one of its words
    flag,    // a check box: choices {off, on}; the command line flag alone means on
    whole,   // a whole number 0..value_count-1 (the multiplier's spin button)
    seed,    // the seed box: 0 means none (the clock), s + 1 means seed s
};

// One value of a choice or flag row; its index is the enum value (off = 0, on = 1 for a flag).
struct Option_choice {
    const char* word;      // command-line word; nullptr when the command line cannot give it
    const char* widget;    // object name of its radio button; nullptr when no button stands for it
    const char* tool_tip;  // tool tip of that button; nullptr for none
    // The job's log line for this value; nullptr writes none. "{multiplier}" stands for the
    // multiplier as the job uses it.
    const char* log;
};

inline constexpr std::size_t no_row = static_cast<std::size_t>(-1);

// One option. Rows are in the order of Option_set's fields and of the job's log lines.
struct Option_row {
    std::size_t index;  // stable: position in option_table(), never reused
    const char* field;  // the Option_set member, e.g. "domain_music"
    // The option in words, as `krvrand settings CODE` names it ("Domain music"); nullptr for a
    // row without a flag of its own.
    const char* title;
    Option_kind kind;
    // "--models"; nullptr when the row has no flag of its own (multiplier_enabled is set by
    // --multiplier).
    const char* flag;
    // "N", "S" after the flag in the usage text; nullptr for none.
    const char* value_name = nullptr;
    // The usage text after the flag column; nullptr for a choice row, whose text is
    // "default " + the default's word.
    const char* help = nullptr;
    std::span<const Option_choice> choices = {};  // choice and flag rows; empty otherwise
    // The widget that holds the value: the check box of a flag, the spin button of the
    // multiplier, the edit box of the seed; nullptr for a choice row (its buttons are above).
    const char* widget = nullptr;
    const char* widget_tool_tip = nullptr;  // nullptr for none
    // The panel heading that explains the group, and its tool tip; nullptr for none.
    const char* heading = nullptr;
    const char* heading_tool_tip = nullptr;
    // The value when no button of the group is checked (choice rows).
    uint64_t when_none_checked = 0;
    // Index of the row that the flag also turns on (--multiplier enables multiplier_enabled);
    // no_row for none.
    std::size_t enables = no_row;
    // Generic access: every value is a whole number below value_count.
    uint64_t value_count;
    uint64_t (*get)(const Option_set&);
    void (*set)(Option_set&, uint64_t value);  // value below value_count
};

// The number of fields of an aggregate such as Option_set, counted at compile time: the table
// has one row per field, or it does not build.
namespace option_fields {
struct Any_value {
    template <class T>
    operator T() const;
};
template <class T, class... Values>
constexpr std::size_t count() {
    if constexpr (requires { T{Values{}..., Any_value{}}; }) {
        return count<T, Values..., Any_value>();
    } else {
        return sizeof...(Values);
    }
}
}  // namespace option_fields

// All rows, index i at position i.
std::span<const Option_row> option_table();

// The row of an Option_set member by name ("seed"); throws std::out_of_range for none.
const Option_row& option_row(const std::string& field);

// A row's value in Option_set{}.
uint64_t default_value(const Option_row& row);

// The job's log lines for options, one per row that writes one, each ending in '\n'.
std::string option_log(const Option_set& options);
