#include "randomizers/tech.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "formats/records.h"
#include "formats/technique_category.h"
#include "randomizers/rank_band.h"
#include "randomizers/tech_exceptions.h"

namespace {

constexpr int ordinary_wanted_condition = 0;
constexpr int fixed_wanted_condition = 1;
constexpr std::size_t fixed_technique_count = 3;
// Source A runs through all 2^32 states before it repeats, giving every value 0..rand_max on
// the way; pairs of draws therefore repeat, aligned alike, after 2^31 pairs.
constexpr uint64_t source_a_pair_period = uint64_t{1} << 31;

using Tech_list = std::vector<Skill_set*>;
using Assist_rules = std::vector<Skill_model2>;

// The first technique of a fixed encounter must pass this test.
using First_test = bool (*)(const Skill_set&);

bool is_attack_tech(const Skill_set& tech) {
    return is_attack(tech.category);
}
bool has_category(const Skill_set& tech) {
    return tech.category != 0;
}

// A list to draw from, with whether it can serve a fixed encounter: three entries and an
// acceptable first technique at a position that rand() % size can reach.
struct Draw_list {
    Draw_list(Tech_list list, First_test accept_first)
        : techs(std::move(list)), accept_first(accept_first) {
        const std::size_t reachable = std::min(techs.size(), Source_a::value_count);
        serves_fixed =
            techs.size() >= fixed_technique_count &&
            std::any_of(techs.begin(), techs.begin() + static_cast<std::ptrdiff_t>(reachable),
                        [&](const Skill_set* tech) { return accept_first(*tech); });
    }

    Tech_list techs;
    First_test accept_first;
    bool serves_fixed = false;
};

struct Pass {
    const Assist_rules& rules;
    Source_a& source_a;
    bool clear_last_entry_of_fixed;

    std::size_t draw(const Tech_list& list) const {
        return static_cast<std::size_t>(source_a.rand()) % list.size();
    }

    void fill(const Skill_set& tech, Vexling_enemy_set& slot, int s, int wanted,
              std::vector<int>& conditions) const {
        if (is_assist(tech.category)) {
            is_exception_assist(rules, &tech, slot, slot.techs[s], s, conditions);
            return;
        }
        slot.techs[s] = tech.id;
        slot.ai[s].tech_slot = static_cast<uint8_t>(s + 1);
        slot.ai[s].condition = static_cast<uint8_t>(get_condition(conditions, wanted));
        slot.ai[s].target = static_cast<uint8_t>(get_target_from_type(tech.category));
    }

    // One technique; the other two slots and their entries cleared. An empty list keeps
    // the slot as it is.
    void ordinary(const Draw_list& list, Vexling_enemy_set& slot) const {
        if (list.techs.empty()) {
            return;
        }
        std::vector<int> conditions = fresh_condition_list();
        fill(*list.techs[draw(list.techs)], slot, 0, ordinary_wanted_condition, conditions);
        slot.techs[1] = 0;
        slot.techs[2] = 0;
        slot.ai[1] = {};
        slot.ai[2] = {};
    }

    // Three techniques from three different list positions, the first one acceptable.
    void fixed(const Draw_list& list, Vexling_enemy_set& slot) const {
        if (!list.serves_fixed) {
            return;
        }
        const Tech_list& techs = list.techs;
        std::size_t r0 = 0;
        // Ends: an acceptable technique sits at a position rand() % size reaches.
        do {
            r0 = draw(techs);
        } while (!list.accept_first(*techs[r0]));
        std::size_t r1 = 0;
        std::size_t r2 = 0;
        bool distinct = false;
        // Bounded by the period: a pair not met by then would never come.
        for (uint64_t attempt = 0; attempt < source_a_pair_period && !distinct; ++attempt) {
            r1 = draw(techs);
            r2 = draw(techs);
            distinct = r1 != r2 && r1 != r0 && r2 != r0;
        }
        if (!distinct) {
            return;
        }
        std::vector<int> conditions = fresh_condition_list();
        fill(*techs[r0], slot, 0, fixed_wanted_condition, conditions);
        fill(*techs[r1], slot, 1, fixed_wanted_condition, conditions);
        fill(*techs[r2], slot, 2, fixed_wanted_condition, conditions);
        if (clear_last_entry_of_fixed) {
            slot.ai[3] = {};
        }
    }

    // Every creature slot of every encounter, empty slots included; list_for picks the list.
    template <typename List_for>
    void run(Enemy_set_model& encounters, List_for list_for) const {
        Enemy_set* records = encounters.get_data();
        for (uint32_t i = 0; i < encounters.count; ++i) {
            const bool fixed_encounter = is_fixed_encounter(records[i]);
            for (Vexling_enemy_set& slot : records[i].vexlings) {
                const Draw_list& list = list_for(slot);
                if (fixed_encounter) {
                    fixed(list, slot);
                } else {
                    ordinary(list, slot);
                }
            }
        }
    }
};

using Level_table = std::array<uint8_t, creature_id_count>;

// levels[id] == get_level(creatures, creature_count, id) for every id (the first record
// with the id wins, 0 without one), found in one pass instead of one scan per slot.
Level_table make_level_table(const Vexling_set* creatures, uint32_t creature_count) {
    Level_table levels{};
    std::array<bool, creature_id_count> seen{};
    for (uint32_t i = 0; i < creature_count; ++i) {
        const uint8_t id = creatures[i].id;
        if (!seen[id]) {
            seen[id] = true;
            levels[id] = creatures[i].level;
        }
    }
    return levels;
}

}  // namespace

void Tech_randomizer::randomize() {
    Tech_list pool;
    set_skill_pool(pool, skill_set_model, exception_config);
    const Assist_rules rules = make_assist_rules();
    random.reseed();
    const Draw_list all(std::move(pool), is_attack_tech);
    const Pass pass{rules, random.source_a, true};
    pass.run(*enemy_set_model, [&](const Vexling_enemy_set&) -> const Draw_list& { return all; });
}

void Tech_maintain_type::randomize() {
    Tech_list pool;
    set_skill_pool(pool, skill_set_model, exception_config);
    const Assist_rules rules = make_assist_rules();
    std::array<Tech_list, rank_band_count> band_techs;
    for (Skill_set* tech : pool) {
        band_techs[rank_band(tech->rank)].push_back(tech);
    }
    const std::array<Draw_list, rank_band_count> bands = {
        Draw_list(std::move(band_techs[0]), has_category),
        Draw_list(std::move(band_techs[1]), has_category),
        Draw_list(std::move(band_techs[2]), has_category),
        Draw_list(std::move(band_techs[3]), has_category),
    };
    random.reseed();
    const Level_table levels =
        make_level_table(vexling_set_model->get_data(), vexling_set_model->count);
    const Pass pass{rules, random.source_a, false};
    pass.run(*enemy_set_model, [&](const Vexling_enemy_set& slot) -> const Draw_list& {
        return bands[rank_band(levels[slot.id])];
    });
}
