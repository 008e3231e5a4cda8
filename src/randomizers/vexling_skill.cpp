/*
 * Gives creatures a random innate technique, drawn from all technique ids or from those in the
 * creature's own rank band. Technique ids are gathered into sets, turned into lists that can be
 * indexed, and then drawn from once per creature record.
 */
#include "randomizers/vexling_skill.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "randomizers/rank_band.h"

namespace {

// A set of distinct technique ids, kept in ascending order for the draws.
using Id_list = std::vector<uint8_t>;

Id_list to_list(const std::set<uint8_t>& ids) {
    return {ids.begin(), ids.end()};
}

// The technique records the model frames.
std::vector<const Skill_set*> technique_records(Skill_set_model* skill_set_model) {
    const std::vector<Skill_set*>& records = *skill_set_model->get_data();
    // The model's count and the vector's length can disagree; the smaller one keeps the range
    // inside the vector.
    const std::size_t count = std::min<std::size_t>(skill_set_model->count, records.size());
    return {records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count)};
}

// One draw from ids into the creature's innate technique; an empty set keeps it.
void give_innate_tech(Vexling_set& creature, const Id_list& ids, Minstd_engine& engine) {
    // With no ids the upper bound of the draw would be -1.
    if (ids.empty()) {
        return;
    }
    const int32_t k = engine.draw(0, static_cast<int32_t>(ids.size()) - 1);
    creature.innate_tech = ids[static_cast<std::size_t>(k)];
}

}  // namespace

void Vexling_skill_randomizer::randomize() {
    std::set<uint8_t> ids;
    for (const Skill_set* tech : technique_records(skill_set_model)) {
        // The set drops repeated ids, so a technique with several records is no likelier than the
        // rest.
        ids.insert(tech->id);
    }
    const Id_list list = to_list(ids);
    Minstd_engine engine = random.make_engine();
    Vexling_set* creatures = vexling_set_model->get_data();
    for (uint32_t i = 0; i < vexling_set_model->count; ++i) {
        give_innate_tech(creatures[i], list, engine);
    }
}

void Vexling_skill_restriction::randomize() {
    std::array<std::set<uint8_t>, rank_band_count> bands;
    for (const Skill_set* tech : technique_records(skill_set_model)) {
        bands[rank_band(tech->rank)].insert(tech->id);
    }
    std::array<Id_list, rank_band_count> lists;
    // Keeps the band order, so lists[b] holds the ids of bands[b].
    std::transform(bands.begin(), bands.end(), lists.begin(), to_list);
    Minstd_engine engine = random.make_engine();
    Vexling_set* creatures = vexling_set_model->get_data();
    for (uint32_t i = 0; i < vexling_set_model->count; ++i) {
        // The same rank_band mapping serves technique rank and creature level, which is what makes
        // the two indexes match.
        give_innate_tech(creatures[i], lists[rank_band(creatures[i].level)], engine);
    }
}
