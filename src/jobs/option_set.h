// The choices of the option panels, as the window's widgets or the command line give them.
#pragma once

#include <cstdint>
#include <optional>

// In every radio group, `unchecked` stands for no button checked. The safety group has no such
// value: with neither of its first two buttons checked, safety is off. The order of each enum is
// the order of its choices in the option table (and so of the settings code): append only.
enum class Model_choice { unchecked, no, random, maintain_type, chaos };
enum class Move_choice { unchecked, any, rank };
enum class Creature_choice { unchecked, any, rank };
enum class Innate_choice { unchecked, no, rank, chaos };
enum class Evolution_choice { unchecked, no, rank, chaos };
enum class Safety_choice { vanilla, alternative, off };

// The defaults here are the only ones: the command line, its usage text and the layouts' tests
// take them through the option table. A field added here needs its row in option_table.cpp.
struct Option_set {
    Model_choice models = Model_choice::random;
    Move_choice moves = Move_choice::any;
    Creature_choice creatures = Creature_choice::rank;
    Innate_choice innate = Innate_choice::no;
    Evolution_choice evolutions = Evolution_choice::no;
    bool uncatchable = false;
    Safety_choice safety = Safety_choice::vanilla;
    bool multiplier_enabled = false;
    double multiplier = 1.0;  // the spin button's value; truncated toward zero when used
    bool tech_effects = false;
    bool domain_music = false;
    // The job's seed; none means the current time in seconds at job start.
    std::optional<uint32_t> seed;

    bool operator==(const Option_set&) const = default;
};
