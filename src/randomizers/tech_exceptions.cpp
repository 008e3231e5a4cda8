/*
 * Filters the technique pool and settles the battle entry of each assist technique placed in a
 * slot. Ids read from the config become a set, and the records outside it go into the pool as
 * pointers. The constant rule table is expanded once per job into rules, which are matched against
 * a technique's type and effect bytes. Where no rule matches, the condition comes from a list that
 * the caller carries through the technique slots of one creature, so a value taken for one slot is
 * gone for the next.
 */
#include "randomizers/tech_exceptions.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "formats/technique_category.h"
#include "randomizers/config_lines.h"

namespace {

constexpr int hexadecimal = 16;
constexpr int technique_slots = 3;
constexpr int unmatched_assist_condition = 2;
constexpr uint8_t unmatched_assist_target = 1;
// One more value than there are technique slots, so a fresh list per creature cannot run out.
// Wanting 1 three times yields 1, then 0, then 2.
constexpr std::array<int, 4> initial_conditions = {0, 1, 2, 3};

// Fields of a rule row: condition, target, type and up to three effect tests.
struct Rule_row {
    uint8_t condition;
    uint8_t target;
    int type;
    // Says how many entries of tests count. The unused ones are zero-filled and would otherwise
    // read as a test that effect[0] equals 0.
    int test_count;
    std::array<Binary, 3> tests;
};

// The assist rules, in the order that settles ties.
constexpr std::array<Rule_row, assist_rule_count> assist_rule_rows = {{
    {9, 0, 0, 1, {{{4, 0x01}}}},
    {9, 5, 1, 1, {{{4, 0x01}}}},
    {9, 0, 0, 1, {{{4, 0x04}}}},
    {9, 5, 1, 1, {{{4, 0x04}}}},
    {12, 6, 1, 2, {{{4, 0x04}, {14, 0x02}}}},
    {12, 6, 1, 3, {{{4, 0x01}, {11, 0x01}, {14, 0x42}}}},
    {13, 0, 0, 2, {{{2, 0x20}, {4, 0x80}}}},
    {16, 0, 0, 1, {{{6, 0x10}}}},
    {15, 0, 0, 1, {{{6, 0x40}}}},
    {17, 0, 0, 1, {{{6, 0x20}}}},
    {14, 0, 0, 1, {{{6, 0x08}}}},
    {11, 0, 0, 1, {{{6, 0x04}}}},
    {11, 1, 1, 1, {{{6, 0x04}}}},
    {11, 1, 1, 2, {{{6, 0x0C}, {12, 0x0C}}}},
    {11, 1, 1, 1, {{{5, 0x10}}}},
    {10, 0, 0, 1, {{{12, 0x07}}}},
    {10, 0, 1, 1, {{{12, 0x07}}}},
    {10, 1, 0, 1, {{{12, 0x01}}}},
    {10, 1, 1, 1, {{{12, 0x01}}}},
    {10, 1, 0, 1, {{{12, 0x02}}}},
    {10, 1, 1, 1, {{{12, 0x02}}}},
    {10, 1, 0, 1, {{{12, 0x04}}}},
    {10, 1, 1, 1, {{{12, 0x04}}}},
    {3, 0, 0, 1, {{{5, 0x04}}}},
    {3, 7, 1, 1, {{{5, 0x04}}}},
    {3, 0, 0, 1, {{{10, 0x02}}}},
    {3, 1, 1, 1, {{{10, 0x02}}}},
    {3, 0, 0, 1, {{{10, 0x04}}}},
    {3, 1, 1, 1, {{{10, 0x04}}}},
    {3, 0, 0, 1, {{{10, 0x20}}}},
    {3, 1, 1, 1, {{{10, 0x20}}}},
    {3, 0, 0, 1, {{{10, 0x40}}}},
    {3, 1, 1, 1, {{{10, 0x40}}}},
    {3, 0, 0, 1, {{{10, 0x80}}}},
    {3, 1, 1, 1, {{{10, 0x80}}}},
}};

// Evaluated at compile time. It keeps the iterator range in make_assist_rules inside tests, and it
// also catches a table with fewer rows than assist_rule_count, since the missing rows are
// zero-filled and have test_count 0.
constexpr bool rows_are_sound() {
    for (const auto& row : assist_rule_rows) {
        if (row.test_count < 1 || row.test_count > static_cast<int>(row.tests.size())) {
            return false;
        }
        for (int i = 0; i < row.test_count; ++i) {
            const int index = row.tests[i].index;
            if (index < 0 || index >= static_cast<int>(sizeof(Skill_set::effect))) {
                return false;
            }
        }
    }
    return true;
}
static_assert(rows_are_sound(), "every assist rule tests one to three effect bytes");

Exception_skill_set read_exception_list(const std::filesystem::path& config_file) {
    Exception_skill_set exceptions;
    for_each_config_line(config_file, [&](const std::string& line) {
        // std::stoi skips leading blanks, takes a sign and "0x", stops at the first non-digit
        // and throws for a line without a number or a number beyond int.
        const int value = std::stoi(line, nullptr, hexadecimal);
        // Keeps the low 16 bits: "10005" becomes 5 and excludes technique 5, while "105" stays
        // 0x105 and matches no 8-bit id.
        exceptions.insert(static_cast<uint16_t>(value));
    });
    return exceptions;
}

bool rule_holds(const Skill_model2& rule, const Skill_set& tech) {
    // std::all_of is true for an empty range, so a rule without tests has to be refused here or it
    // would match every technique of its type.
    if (rule.tests.empty() || rule.type != get_type(tech.category)) {
        return false;
    }
    return std::all_of(rule.tests.begin(), rule.tests.end(), [&](const Binary& test) {
        // The value is compared whole, not as a mask: an effect[4] of 0x05 meets neither the 0x01
        // nor the 0x04 rules. The index is checked first, so the array is never read out of
        // bounds.
        return test.index >= 0 && test.index < static_cast<int>(sizeof(tech.effect)) &&
               tech.effect[test.index] == test.value;
    });
}

}  // namespace

Exception_skill_set get_exception_skill_set(const std::filesystem::path& config_file) {
    return read_exception_list(config_file);
}

Exception_skill_set get_exception_skill_set2(const std::filesystem::path& config_file) {
    return read_exception_list(config_file);
}

bool is_exception(const Exception_skill_set& exceptions, uint8_t id) {
    return exceptions.contains(uint16_t{id});
}

void set_skill_pool(std::vector<Skill_set*>& pool, Skill_set_model* skill_set_model,
                    const std::filesystem::path& config_file) {
    const Exception_skill_set exceptions = get_exception_skill_set(config_file);
    const std::vector<Skill_set*>& records = *skill_set_model->get_data();
    // The smaller of the two sizes, so a count larger than the pointer list cannot index past its
    // end.
    const std::size_t count = std::min<std::size_t>(skill_set_model->count, records.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!is_exception(exceptions, records[i]->id)) {
            // The pool shares the model's own records, so its pointers are valid only as long as
            // those records are.
            pool.push_back(records[i]);
        }
    }
}

std::vector<Skill_model2> make_assist_rules() {
    std::vector<Skill_model2> rules;
    rules.reserve(assist_rule_rows.size());
    for (const Rule_row& row : assist_rule_rows) {
        rules.push_back(
            {row.condition, row.target, row.type,
             std::vector<Binary>(row.tests.begin(), row.tests.begin() + row.test_count)});
    }
    return rules;
}

std::vector<int> fresh_condition_list() {
    return {initial_conditions.begin(), initial_conditions.end()};
}

int get_condition(std::vector<int>& conditions, int wanted) {
    if (conditions.empty()) {
        throw std::logic_error("get_condition: the condition list is empty");
    }
    auto taken = std::find(conditions.begin(), conditions.end(), wanted);
    if (taken == conditions.end()) {
        taken = conditions.begin();
    }
    // Copied before the erase, which invalidates the iterator.
    const int value = *taken;
    conditions.erase(taken);
    return value;
}

bool is_exception_assist(const std::vector<Skill_model2>& rules, const Skill_set* tech,
                         Vexling_enemy_set& slot, uint8_t& tech_byte, int s,
                         std::vector<int>& conditions) {
    // Checked before anything is written, so a bad s leaves the slot and conditions untouched.
    if (s < 0 || s >= technique_slots) {
        throw std::out_of_range("is_exception_assist: technique slot out of range");
    }
    const Skill_model2* best = nullptr;
    for (const Skill_model2& rule : rules) {
        if (rule_holds(rule, *tech) &&
            (best == nullptr || rule.tests.size() > best->tests.size())) {
            best = &rule;
        }
    }
    Vexling_enemy_set::Ai_entry& entry = slot.ai[s];
    tech_byte = tech->id;
    // Technique slots are numbered from 1 in the entry, so s 0..2 is stored as 1..3.
    entry.tech_slot = static_cast<uint8_t>(s + 1);
    if (best != nullptr) {
        // A matched rule takes nothing out of conditions, so the full list stays available to the
        // creature's other techniques.
        entry.condition = best->condition;
        entry.target = best->target;
        return true;
    }
    entry.condition = static_cast<uint8_t>(get_condition(conditions, unmatched_assist_condition));
    entry.target = unmatched_assist_target;
    return false;
}
