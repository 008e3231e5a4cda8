/*
 * Rewrites the vexolution data of the loaded records in two passes. The first gathers the ids that
 * occur in them, in one pool or one per rank band; the second draws targets from a pool, record by
 * record. One engine, made after the reseed, serves the whole second pass, so an added or dropped
 * draw shifts the targets that follow it. Replacement codes come from source_a instead.
 */
#include "randomizers/vexling_evolution.h"

#include <array>
#include <iterator>

#include "formats/records.h"
#include "randomizers/rank_band.h"

namespace {

constexpr uint8_t highest_vexolution_code = 7;
constexpr int vexolution_code_choices = highest_vexolution_code + 1;
constexpr uint8_t vexolution_aux_step = 2;
// With fewer ids the second target could never differ from the first.
constexpr std::size_t smallest_target_pool = 2;

// Collects ids and hands them out once each, in ascending order.
class Pool_builder {
  public:
    void add(uint8_t id) { present_[id] = true; }
    Vexolution_pool pool() const {
        Vexolution_pool ids;
        for (std::size_t id = 0; id < creature_id_count; ++id) {
            if (present_[id]) {
                ids.push_back(static_cast<uint8_t>(id));
            }
        }
        return ids;
    }

  private:
    // One flag per id: an id carried by several records enters the pool once and is no likelier to
    // be drawn.
    std::array<bool, creature_id_count> present_{};
};

// The pool must not be empty, since the upper bound would then be -1.
uint8_t pick(const Vexolution_pool& pool, Minstd_engine& engine) {
    const int32_t k = engine.draw(0, static_cast<int32_t>(pool.size()) - 1);
    return pool[static_cast<std::size_t>(k)];
}

void set_vexolution_aux(Vexling_set& record) {
    for (std::size_t k = 0; k < std::size(record.vexolution_aux); ++k) {
        record.vexolution_aux[k] = static_cast<uint8_t>(k * vexolution_aux_step);
    }
}

// A creature vexolves into the next rank; a mega into a rookie.
std::size_t target_pool_index(uint8_t level) {
    // The modulo wraps the last band round: rank_band_count - 1 gives 0, while band 0 gives 1.
    return (rank_band(level) + 1) % rank_band_count;
}

}  // namespace

void randomize_one_vexling_evolution(Vexling_set& record, const Vexolution_pool& pool,
                                     Minstd_engine& engine, Source_a& source_a) {
    // A smaller pool leaves the record's targets as they were; the code check below still runs.
    if (pool.size() >= smallest_target_pool) {
        uint8_t* targets = record.vexolutions;
        targets[0] = pick(pool, engine);
        // Ends: the engine runs through every state, so every pool position comes up.
        do {
            targets[1] = pick(pool, engine);
        } while (targets[1] == targets[0]);
        // Only the first two targets are kept apart; these may repeat them or one another.
        for (std::size_t k = 2; k < std::size(record.vexolutions); ++k) {
            targets[k] = pick(pool, engine);
        }
    }
    // Codes 0 to 7 stay and use no draw; a 9, say, is replaced by a remainder of 8.
    if (record.vexolution_code > highest_vexolution_code) {
        record.vexolution_code = static_cast<uint8_t>(source_a.rand() % vexolution_code_choices);
    }
}

void Vexling_evolution_randomizer::randomize() {
    Vexling_set* records = vexling_set_model->get_data();
    const uint32_t count = vexling_set_model->count;
    Pool_builder ids;
    for (uint32_t i = 0; i < count; ++i) {
        ids.add(records[i].id);
    }
    const Vexolution_pool pool = ids.pool();
    random.reseed();
    Minstd_engine engine = random.make_engine();
    for (uint32_t i = 0; i < count; ++i) {
        randomize_one_vexling_evolution(records[i], pool, engine, random.source_a);
        set_vexolution_aux(records[i]);
    }
}

void Vexling_evolution_restriction::randomize() {
    Vexling_set* records = vexling_set_model->get_data();
    const uint32_t count = vexling_set_model->count;
    std::array<Pool_builder, rank_band_count> rank_ids;
    for (uint32_t i = 0; i < count; ++i) {
        rank_ids[rank_band(records[i].level)].add(records[i].id);
    }
    // A band with fewer than two ids is allowed: records that vexolve into it keep their targets.
    const std::array<Vexolution_pool, rank_band_count> pools = {
        rank_ids[0].pool(), rank_ids[1].pool(), rank_ids[2].pool(), rank_ids[3].pool()};
    random.reseed();
    Minstd_engine engine = random.make_engine();
    for (uint32_t i = 0; i < count; ++i) {
        randomize_one_vexling_evolution(records[i], pools[target_pool_index(records[i].level)],
                                        engine, random.source_a);
        set_vexolution_aux(records[i]);
    }
}
