// What the technique randomizers share: the exception list, the technique pool and the
// assist rules that pick the battle behaviour of an assist technique.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "image/data_models.h"

// Technique ids (widened to 16 bits) that are never handed out to encounter creatures.
using Exception_skill_set = std::set<uint16_t>;

// Reads one hexadecimal id per line. A missing file gives an empty set; blank lines are
// skipped; a line without a number at its start, or one beyond int, throws
// `Bad line N in PATH: "TEXT"`.
Exception_skill_set get_exception_skill_set(const std::filesystem::path& config_file);
// The same list, read for the visual-effect randomizer. The "2" is the game tools' own name for
// the second reader; kept so that both readers are found under the names players' notes use.
Exception_skill_set get_exception_skill_set2(const std::filesystem::path& config_file);

bool is_exception(const Exception_skill_set& exceptions, uint8_t id);

// Appends to pool, in table order, every technique record whose id is not an exception.
void set_skill_pool(std::vector<Skill_set*>& pool, Skill_set_model* skill_set_model,
                    const std::filesystem::path& config_file);

// One byte test of an assist rule: record byte 0x10 + index (effect[index]) equals value.
struct Binary {
    int index;
    uint8_t value;
};

// One assist rule: when every test holds and type equals get_type(category), the behaviour
// entry gets condition and target.
struct Skill_model2 {
    uint8_t condition;
    uint8_t target;
    int type;
    std::vector<Binary> tests;
};

inline constexpr std::size_t assist_rule_count = 35;

// The assist rules in their fixed order; earlier rules win ties.
std::vector<Skill_model2> make_assist_rules();

// The conditions a creature slot starts with; get_condition takes values out of it.
std::vector<int> fresh_condition_list();

// Takes wanted out of conditions when present, else the first element. conditions must
// not be empty.
int get_condition(std::vector<int>& conditions, int wanted);

// Places assist technique tech in technique slot s (0..2) of slot: tech_byte (techs[s])
// and ai[s]. The best matching rule (most tests, then earliest) gives condition and
// target; without one, the condition comes from conditions (wanted 2) and the target is 1.
// Returns whether a rule matched.
bool is_exception_assist(const std::vector<Skill_model2>& rules, const Skill_set* tech,
                         Vexling_enemy_set& slot, uint8_t& tech_byte, int s,
                         std::vector<int>& conditions);
