// The option table: one row per field of Option_set, each reading and writing its own field.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "jobs/option_set.h"
#include "jobs/option_table.h"

namespace {

// Compares the option table with direct access to Option_set. A row's set and get carry a field as
// a plain uint64_t, and each Field_case pairs such a number with the same change made by hand, so
// that both ways can be compared on whole option sets. The field count taken from the struct ties
// together the struct, the table and the cases. The other tests pin the defaults, the log text and
// the lookup by name.
struct Field_case {
    const char* field;
    uint64_t value;  // a value other than the default, set through the table
    std::function<void(Option_set&)> change;  // the same change written by hand
};

// One entry per field of Option_set: a field added without an entry here fails the count below.
const std::vector<Field_case>& field_cases() {
    // For a choice the value is the enumerator's number. For the seed it is the seed plus one,
    // because 0 means no seed: 4294967296 stands for seed 4294967295.
    static const std::vector<Field_case> cases{
        {"models", 4, [](Option_set& o) { o.models = Model_choice::chaos; }},
        {"moves", 0, [](Option_set& o) { o.moves = Move_choice::unchecked; }},
        {"creatures", 1, [](Option_set& o) { o.creatures = Creature_choice::any; }},
        {"innate", 3, [](Option_set& o) { o.innate = Innate_choice::chaos; }},
        {"evolutions", 2, [](Option_set& o) { o.evolutions = Evolution_choice::rank; }},
        {"uncatchable", 1, [](Option_set& o) { o.uncatchable = true; }},
        {"safety", 2, [](Option_set& o) { o.safety = Safety_choice::off; }},
        {"multiplier_enabled", 1, [](Option_set& o) { o.multiplier_enabled = true; }},
        {"multiplier", 2147483647, [](Option_set& o) { o.multiplier = 2147483647.0; }},
        {"tech_effects", 1, [](Option_set& o) { o.tech_effects = true; }},
        {"domain_music", 1, [](Option_set& o) { o.domain_music = true; }},
        {"seed", 4294967296, [](Option_set& o) { o.seed = 4294967295u; }},
    };
    return cases;
}

TEST(Option_table, has_one_row_per_field_of_the_option_set) {
    // A field added to Option_set stops the build here, before the table can silently lack it.
    static_assert(option_fields::count<Option_set>() == 12);
    EXPECT_EQ(option_table().size(), option_fields::count<Option_set>());
    EXPECT_EQ(field_cases().size(), option_table().size());
    std::set<std::string> fields;
    for (std::size_t i = 0; i < option_table().size(); ++i) {
        // Rows are also reached by position, as with row.enables, so the stored index must equal
        // the place in the table.
        EXPECT_EQ(option_table()[i].index, i);
        fields.insert(option_table()[i].field);
    }
    // The set drops duplicates, so equal sizes prove that no two rows share a name.
    EXPECT_EQ(fields.size(), option_table().size());
}

TEST(Option_table, each_row_writes_its_own_field_only) {
    for (const Field_case& c : field_cases()) {
        SCOPED_TRACE(c.field);
        const Option_row& row = option_row(c.field);
        // With the default as value, a set that does nothing would pass.
        ASSERT_NE(c.value, default_value(row));
        ASSERT_LT(c.value, row.value_count);
        Option_set through_table;
        row.set(through_table, c.value);
        Option_set by_hand;
        c.change(by_hand);
        // Whole sets are compared, so a row that also touches another field fails here.
        EXPECT_EQ(through_table, by_hand);
        // Guards the comparison itself: if operator== ignored this field, the check above would
        // prove nothing.
        EXPECT_NE(through_table, Option_set{});
        EXPECT_EQ(row.get(through_table), c.value);
    }
}

TEST(Option_table, every_value_of_every_choice_reads_back) {
    for (const Option_row& row : option_table()) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(row.choices.empty(),
                  row.kind == Option_kind::whole || row.kind == Option_kind::seed);
        // Values run from 0 to value_count - 1. A row with two values has last = 1 and simply
        // tries it twice.
        const uint64_t last = row.value_count - 1;
        for (const uint64_t value : {uint64_t{0}, uint64_t{1}, last}) {
            Option_set options;
            row.set(options, value);
            EXPECT_EQ(row.get(options), value);
        }
    }
}

TEST(Option_table, defaults_are_the_windows_initial_selection) {
    const std::vector<std::pair<const char*, const char*>> words{
        {"models", "random"}, {"moves", "any"},     {"creatures", "rank"},
        {"innate", "no"},     {"evolutions", "no"}, {"safety", "vanilla"}};
    for (const auto& [field, word] : words) {
        const Option_row& row = option_row(field);
        // The default value doubles as the index into choices. The seed and the multiplier have no
        // choices, so they are checked by number below.
        EXPECT_STREQ(row.choices[default_value(row)].word, word) << field;
    }
    EXPECT_EQ(default_value(option_row("seed")), 0u);  // no seed: the clock
    EXPECT_EQ(default_value(option_row("multiplier")), 1u);
}

TEST(Option_table, log_has_one_line_per_group_in_the_jobs_order) {
    Option_set options;
    options.models = Model_choice::maintain_type;
    options.moves = Move_choice::unchecked;
    options.uncatchable = true;
    options.safety = Safety_choice::alternative;
    options.multiplier_enabled = true;
    options.multiplier = 7.9;
    options.domain_music = true;
    // Unchecked moves leave out their line, and 7.9 is logged as the 7 the job uses. The skill
    // animation line appears even when off, whereas the Other-Options lines appear only when on.
    EXPECT_EQ(option_log(options),
              "Model Randomize: Maintain_Type\n"
              "Vexling Randomize: Rank_Restriction\n"
              "Innate Skill Randomize: No\n"
              "Evolution Randomize: No\n"
              "Other-Options: Uncatchable Vexlin\n"
              "Safety-Option: On\n"
              "Other-Options: Exp / Bits Multiplier (7)\n"
              "Skill animation: Off\n"
              "Other-Options: Domain Music\n");
}

// An unknown name throws instead of giving some fallback row.
TEST(Option_table, unknown_field_is_refused) {
    EXPECT_THROW(option_row("colour"), std::out_of_range);
}

}  // namespace
