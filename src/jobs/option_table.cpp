/*
 * Ties each field of Option_set to one row of constants, so that other code can read, set and
 * describe an option without knowing its type. The choice arrays come first, indexed by the value
 * they describe; small get and set functions turn a field into a whole number and back; the row
 * builders join the two into the rows array. Compile-time checks then hold that array to the Row
 * enum and to Option_set. The functions at the end look up rows and build the job's log from them.
 * Nothing here changes at run time, so no call has to come before another.
 */
#include "jobs/option_table.h"

#include <array>
#include <limits>
#include <stdexcept>

#include "jobs/set_options.h"

namespace {

// Word, radio button, its tool tip, log line.
constexpr Option_choice model_choices[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"no", "RadioButton6", "Don't randomize models", "Model Randomize: No"},
    {"random", "RadioButton8", "Randomize models within all vexling model options",
     "Model Randomize: Random_Model"},
    {"type", "RadioButton5",
     "Randomize models only within the same type (Vaccine, Virus, Data) of the original model",
     "Model Randomize: Maintain_Type"},
    {"chaos", "RadioButton7",
     "Randomize models within all possible options (vexbeetles, chests...)",
     "Model Randomize: Chaos_Model"},
};

// "no" adds no move randomizer; the window shows it as a button of its own.
constexpr Option_choice move_choices[] = {
    {"no", "movesNoRadioButton", "Don't randomize the techs of encounter vexlings", nullptr},
    {"any", "RadioButton3", "A rookie can have mega techs.", "Move Randomize: No_Restriction"},
    {"rank", "RadioButton4", "A rookie can only have rookie techs",
     "Move Randomize: Move_Restriction"},
};

// No creature button checked fails the job ("Error init Vexling Randomizer").
constexpr Option_choice creature_choices[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"any", "RadioButton2", "A rookie can be randomized into a mega",
     "Vexling Randomize: No_Restriction"},
    {"rank", "RadioButton1", "A rookie can only be replaced by other rookies",
     "Vexling Randomize: Rank_Restriction"},
};

// The position of an entry is its Innate_choice value: rank is 2, so its entry is the third. The
// empty first entry stands for unchecked and must stay, or every later value would take the words
// and log line of its neighbour.
constexpr Option_choice innate_choices[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"no", "RadioButton10", "Don't randomize innate techs", "Innate Skill Randomize: No"},
    {"rank", "RadioButton12",
     "Randomize innate techs only within the original rank (rookie, champion, ultimate, mega)",
     "Innate Skill Randomize: Rank Restriction"},
    {"chaos", "RadioButton11",
     "Randomize innate techs within all possible options (including boss moves)",
     "Innate Skill Randomize: Chaos"},
};

constexpr Option_choice evolution_choices[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"no", "RadioButton13", "Don't randomize vexolutions", "Evolution Randomize: No"},
    {"rank", "RadioButton14",
     "Randomize vexolutions only within the original rank (rookie, champion, ultimate, mega)",
     "Evolution Randomize: Rank Restriction"},
    {"chaos", "RadioButton15",
     "Randomize vexolutions within all possible options (a rookie can vexolve into a mega)",
     "Evolution Randomize: Chaos"},
};

// The window reads only the first two buttons: neither checked means off.
constexpr Option_choice safety_choices[] = {
    {"vanilla", "vanillaYesRadioButton",
     "Make sure the necessary vexling for progression (shellark, dragwing, tuskseal and armorox) "
     "appear on their original locations?",
     "Safety-Option: On"},
    {"alternative", "alternativeYesRadioButton",
     "Make sure the necessary vexling for progression (blockling, hoofguard and ironward) appear "
     "on their original locations?",
     "Safety-Option: On"},
    {"off", "safetyNoRadioButton", nullptr, "Safety-Option: Off"},
};

// A flag has no words or radio buttons, so only the log text of its entries is filled in. Entry 0
// is off and has none: the log mentions this option only when it is on.
constexpr Option_choice uncatchable_values[] = {
    {nullptr, nullptr, nullptr, nullptr},
    // "Vexlin" (cut short) is the log text that players' tools already read; kept on purpose.
    {nullptr, nullptr, nullptr, "Other-Options: Uncatchable Vexlin"},
};
constexpr Option_choice multiplier_enabled_values[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, "Other-Options: Exp / Bits Multiplier ({multiplier})"},
};
// Unlike the other flags, this one writes a line for off as well, so the log states it either way.
constexpr Option_choice tech_effects_values[] = {
    {nullptr, nullptr, nullptr, "Skill animation: Off"},
    {nullptr, nullptr, nullptr, "Skill animation: On"},
};
constexpr Option_choice domain_music_values[] = {
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, "Other-Options: Domain Music"},
};

// Values run from 0 to 2147483647, which makes 2147483648 of them. The sum is done in 64 bits
// because it does not fit in int32_t.
constexpr uint64_t multiplier_count = uint64_t{std::numeric_limits<int32_t>::max()} + 1;
// All 4294967296 seeds and one more value for "no seed", 4294967297 in total, which is more than
// uint32_t can hold.
constexpr uint64_t seed_count = uint64_t{std::numeric_limits<uint32_t>::max()} + 2;

// Instantiated once per field, so that each row can hold a plain function pointer of the same
// type. It serves the enums and the bool fields alike: a bool gives 0 or 1, an enum its position.
template <auto member>
uint64_t get_enum(const Option_set& options) {
    return static_cast<uint64_t>(options.*member);
}
template <auto member>
void set_enum(Option_set& options, uint64_t value) {
    using Choice = std::remove_cvref_t<decltype(options.*member)>;
    // The cast accepts any number, so the caller must keep value below the row's value_count; a
    // larger one would later index past the end of choices.
    options.*member = static_cast<Choice>(value);
}

uint64_t get_multiplier(const Option_set& options) {
    const int32_t value = multiplier_value(options.multiplier);
    // Row values are unsigned, so a negative multiplier reads as 0 here. option_code and
    // option_log call multiplier_value themselves and do see the negative number.
    return value < 0 ? 0 : static_cast<uint64_t>(value);
}
// Sets the number alone. Whether it applies is the separate multiplier_enabled field, which the
// caller sets through the row named in enables.
void set_multiplier(Option_set& options, uint64_t value) {
    options.multiplier = static_cast<double>(value);
}

uint64_t get_seed(const Option_set& options) {
    // Shifted by one so that 0 is free to mean no seed: seed 0 reads as 1. Widening comes before
    // the addition, since 4294967295 + 1 in 32 bits would wrap to 0 and turn the largest seed into
    // none.
    return options.seed ? uint64_t{*options.seed} + 1 : 0;
}
void set_seed(Option_set& options, uint64_t value) {
    // The reverse shift: 1 gives seed 0, and 4294967296 gives 4294967295. Zero has to be taken out
    // first, as 0 - 1 would wrap round to a real seed.
    options.seed = value == 0 ? std::nullopt : std::optional<uint32_t>(uint32_t(value - 1));
}

// Row indices are stable: the settings code stores values by them. Append only.
enum Row : std::size_t {
    models,
    moves,
    creatures,
    innate,
    evolutions,
    uncatchable,
    safety,
    multiplier_enabled,
    multiplier,
    tech_effects,
    domain_music,
    seed,
    // Sizes the rows array, so it must stay last. A name added above it without a row leaves a
    // zeroed row at the end of the array, whose index 0 fails indices_are_positions.
    row_count
};

// N is deduced from the array, so value_count cannot drift from the number of choices. Nothing
// compares N with the enum, though: a new enumerator needs its entry in the array by hand.
template <auto member, std::size_t N>
constexpr Option_row choice_row(Row index, const char* field, const char* title, const char* flag,
                                const Option_choice (&choices)[N]) {
    return {.index = index,
            .field = field,
            .title = title,
            .kind = Option_kind::choice,
            .flag = flag,
            .choices = choices,
            .value_count = N,
            .get = &get_enum<member>,
            .set = &set_enum<member>};
}

// The array type [2] makes the compiler insist on an entry for off and one for on. The help text
// is fixed, so it holds only while the field's default in Option_set is false.
template <auto member>
constexpr Option_row flag_row(Row index, const char* field, const char* title, const char* flag,
                              const Option_choice (&values)[2], const char* check_box,
                              const char* tool_tip) {
    return {.index = index,
            .field = field,
            .title = title,
            .kind = Option_kind::flag,
            .flag = flag,
            .help = "off by default",
            .choices = values,
            .widget = check_box,
            .widget_tool_tip = tool_tip,
            .value_count = 2,
            .get = &get_enum<member>,
            .set = &set_enum<member>};
}

// A panel heading's tool tip and the value of a group with no button checked.
constexpr Option_row with_heading(Option_row row, const char* heading, const char* tool_tip) {
    row.heading = heading;
    row.heading_tool_tip = tool_tip;
    return row;
}
// Needed where 0 is a real choice. The other groups keep the default 0, their enum's unchecked or,
// for moves, the "no" entry; for safety 0 is vanilla, so its row names off, which is 2.
constexpr Option_row when_none_checked(Option_row row, uint64_t value) {
    row.when_none_checked = value;
    return row;
}

// Each row's tool tips and widgets are those of the window's panel for it.
constexpr std::array<Option_row, row_count> rows{
    with_heading(
        choice_row<&Option_set::models>(models, "models", "Models", "--models", model_choices),
        "Label5", "Randomize the models seen when navigating the domains?"),
    with_heading(
        choice_row<&Option_set::moves>(moves, "moves", "Moves", "--moves", move_choices), "Label4",
        "Randomize techs only within their original rank (rookie, champion, ultimate, mega)?"),
    with_heading(
        choice_row<&Option_set::creatures>(creatures, "creatures", "Creatures", "--creatures",
                                           creature_choices),
        "Label3",
        "Randomize vexlings only within their original rank (rookie, champion, ultimate, mega)?"),
    with_heading(choice_row<&Option_set::innate>(innate, "innate", "Innate techniques", "--innate",
                                                 innate_choices),
                 "Label6", "Randomize the innate techs (the one learned when leveling up)?"),
    with_heading(choice_row<&Option_set::evolutions>(evolutions, "evolutions", "Vexolutions",
                                                     "--evolutions", evolution_choices),
                 "Label8", "Randomize the vexolutions?"),
    flag_row<&Option_set::uncatchable>(uncatchable, "uncatchable", "Uncatchable creatures",
                                       "--uncatchable", uncatchable_values, "uncatchableCheckBox",
                                       "Add uncatchable/hidden vexlings to the pool?"),
    when_none_checked(
        choice_row<&Option_set::safety>(safety, "safety", "Safety", "--safety", safety_choices),
        static_cast<uint64_t>(Safety_choice::off)),
    flag_row<&Option_set::multiplier_enabled>(
        multiplier_enabled, "multiplier_enabled", nullptr, nullptr, multiplier_enabled_values,
        "multiplierCheckBox", "Multiply the Exp/Bits of the original encounter?"),
    Option_row{.index = multiplier,
               .field = "multiplier",
               .title = "Multiplier",
               .kind = Option_kind::whole,
               .flag = "--multiplier",
               .value_name = "N",
               .help = "off by default; N whole, 0 to 2147483647",
               .widget = "multiplierSpinButton",
               .enables = multiplier_enabled,
               .value_count = multiplier_count,
               .get = &get_multiplier,
               .set = &set_multiplier},
    flag_row<&Option_set::tech_effects>(
        tech_effects, "tech_effects", "Technique effects", "--tech-effects", tech_effects_values,
        "techAnimationCheckBox",
        "Randomize the visual effects of techs (power remains unchanged)?"),
    flag_row<&Option_set::domain_music>(
        domain_music, "domain_music", "Domain music", "--domain-music", domain_music_values,
        "domainMusicCheckBox", "Randomize the music that plays when navigating domains?"),
    Option_row{.index = seed,
               .field = "seed",
               .title = "Seed",
               .kind = Option_kind::seed,
               .flag = "--seed",
               .value_name = "S",
               .help = "0 to 4294967295; default: current time in seconds",
               .widget = "seedEditBox",
               .value_count = seed_count,
               .get = &get_seed,
               .set = &set_seed},
};

// The initializers of rows are matched by place, not by name, so two swapped rows would still
// compile. This catches them, and with it rows[i] can be trusted to be the row that Row value i
// names, as enables requires.
constexpr bool indices_are_positions() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].index != i) {
            return false;
        }
    }
    return true;
}
static_assert(indices_are_positions());

// Checks one direction only: a row with neither flag nor title passes, as multiplier_enabled does.
constexpr bool every_flag_has_a_title() {
    for (const Option_row& row : rows) {
        if (row.flag != nullptr && row.title == nullptr) {
            return false;
        }
    }
    return true;
}
// `krvrand settings CODE` names each option that the command line can give.
static_assert(every_flag_has_a_title());
// A field of Option_set without its row here stops the build.
static_assert(option_fields::count<Option_set>() == rows.size(),
              "every field of Option_set needs its row in the option table");

}  // namespace

std::span<const Option_row> option_table() {
    return rows;
}

// Matches the whole name, case included. The reference points into the constant table and stays
// valid for the whole run. option_code.cpp finds its rows by these names, so renaming a field
// string here without changing it there makes its calls throw.
const Option_row& option_row(const std::string& field) {
    for (const Option_row& row : rows) {
        if (field == row.field) {
            return row;
        }
    }
    throw std::out_of_range("no option " + field);
}

// Reads a fresh Option_set instead of keeping a second copy of the defaults. The creatures row
// gives 2 (rank), the multiplier row 1 and the seed row 0, meaning none.
uint64_t default_value(const Option_row& row) {
    return row.get(Option_set{});
}

// Lines come out in table order, whatever was chosen. A default Option_set gives seven: models,
// moves, creatures, innate, evolutions, safety and technique effects.
std::string option_log(const Option_set& options) {
    static constexpr std::string_view placeholder = "{multiplier}";
    std::string text;
    for (const Option_row& row : rows) {
        const uint64_t value = row.get(options);
        // The empty test must come first: the multiplier and seed rows have no choices, and their
        // values are numbers rather than positions in a list.
        if (row.choices.empty() || row.choices[value].log == nullptr) {
            continue;
        }
        // A copy, because the table's text is constant and the placeholder is replaced in place.
        std::string line = row.choices[value].log;
        if (const auto at = line.find(placeholder); at != std::string::npos) {
            // Uses the multiplier field even though the line belongs to the multiplier_enabled
            // row. With 3.0 it ends in "Multiplier (3)".
            line.replace(at, placeholder.size(),
                         std::to_string(multiplier_value(options.multiplier)));
        }
        text += line;
        text += '\n';
    }
    return text;
}
