/*
 * Replaces the creature ids in encounter slots with random ones, drawn either from one common pool
 * or from a pool that fits the rank of the id being replaced. Both randomizers build their pools
 * from the creature records, add ids found just in the model table when one is given, then reseed
 * and walk the slots in order. A draw that repeats the slot before it is redrawn while the pool
 * offers another id. With safety on, fixed story ids are written last, over the drawn ones.
 */
#include "randomizers/vexling.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>

#include "formats/rank.h"

namespace {

constexpr size_t slots_per_encounter = 3;
constexpr size_t rank_count = 4;

// One story-progress creature: the byte of a slot id, counted from the first encounter record.
struct Story_progress_entry {
    uint32_t position;
    uint8_t id;
};

// The asserted positions work out to 100 bytes a record, 30 a slot and the first id at byte 8, so
// record 40, slot 1 gives 4000 + 30 + 8 = 4038.
constexpr uint32_t slot_id_position(uint32_t record, uint32_t slot) {
    return record * sizeof(Enemy_set) + offsetof(Enemy_set, vexlings) +
           slot * sizeof(Vexling_enemy_set) + offsetof(Vexling_enemy_set, id);
}

// shellark, dragwing, tuskseal, armorox
constexpr std::array<Story_progress_entry, 4> vanilla_story_progress{{
    {808, 0x43},
    {1508, 0x4C},
    {4038, 0xD1},
    {6668, 0xDA},
}};
// blockling, hoofguard, ironward
constexpr std::array<Story_progress_entry, 4> alternative_story_progress{{
    {4708, 0x54},
    {5008, 0x24},
    {5768, 0x5C},
    {6438, 0x8B},
}};

// These asserts tie the literal positions to the struct layout: a changed field stops the build
// instead of sending the story ids to other bytes.
static_assert(vanilla_story_progress[0].position == slot_id_position(8, 0));
static_assert(vanilla_story_progress[1].position == slot_id_position(15, 0));
static_assert(vanilla_story_progress[2].position == slot_id_position(40, 1));
static_assert(vanilla_story_progress[3].position == slot_id_position(66, 2));
static_assert(alternative_story_progress[0].position == slot_id_position(47, 0));
static_assert(alternative_story_progress[1].position == slot_id_position(50, 0));
static_assert(alternative_story_progress[2].position == slot_id_position(57, 2));
static_assert(alternative_story_progress[3].position == slot_id_position(64, 1));

// Which of the 256 ids a list holds, so that lookups need no scan of the list.
std::bitset<256> id_set(const std::vector<uint8_t>& ids) {
    std::bitset<256> set;
    for (uint8_t id : ids) {
        set.set(id);
    }
    return set;
}

// The pool must not be empty, because its size is the divisor; callers check this first.
uint8_t draw(Source_a& source_a, const std::vector<uint8_t>& pool) {
    return pool[static_cast<size_t>(source_a.rand()) % pool.size()];
}

// Whether a draw from pool can give something other than id; bounds the redraw of a clash.
bool can_differ(const std::vector<uint8_t>& pool, uint8_t id) {
    // Positions from Source_a::value_count on are left out, since a draw is not expected to reach
    // them. A pool of 7, 7, 7 cannot differ from 7, so the caller stops redrawing.
    const size_t reachable = std::min(pool.size(), Source_a::value_count);
    return std::any_of(pool.begin(), pool.begin() + reachable,
                       [id](uint8_t entry) { return entry != id; });
}

}  // namespace

// Needs a model table. Marking each new id in the set as it is added keeps an id shared by several
// model records from entering the pool twice.
void Vexling::add_uncatchable(std::vector<uint8_t>& pool) {
    std::bitset<256> in_pool = id_set(pool);
    const Model_set* records = model_table->get_data();
    for (uint32_t i = 0; i < model_table->count; ++i) {
        const uint8_t id = model_vexling_id(records[i]);
        if (!in_pool.test(id)) {
            in_pool.set(id);
            pool.push_back(id);
            uncatchable_list.push_back(id);
        }
    }
}

// Here the set stays as built from known, so an id in two model records is appended twice and
// weighs double in a later draw.
void Vexling::get_uncatchable(const std::vector<uint8_t>& known, std::vector<uint8_t>& out) const {
    const std::bitset<256> known_ids = id_set(known);
    const Model_set* records = model_table->get_data();
    for (uint32_t i = 0; i < model_table->count; ++i) {
        const uint8_t id = model_vexling_id(records[i]);
        if (!known_ids.test(id)) {
            out.push_back(id);
        }
    }
}

void Vexling::maintain_story_progress(Enemy_set* records) {
    if (records == nullptr) {
        return;
    }
    // Positions past the end of the loaded file are skipped; those inside are written even
    // when the table holds fewer records.
    auto* area = reinterpret_cast<uint8_t*>(records);
    // Addresses are compared as integers, because ordering pointers into unrelated buffers has no
    // defined result.
    const auto start = reinterpret_cast<uintptr_t>(enemy_set_model->buffer.get());
    const auto at = reinterpret_cast<uintptr_t>(area);
    const size_t size = enemy_set_model->size;
    // Bytes from the records area to the end of the loaded file; none for a foreign pointer.
    const size_t area_size =
        start != 0 && at >= start && at - start <= size ? size - (at - start) : 0;
    const auto& entries = vanilla ? vanilla_story_progress : alternative_story_progress;
    for (const Story_progress_entry& entry : entries) {
        // The position must lie strictly below the size: with 4038 bytes in the area, position
        // 4038 is already outside and is skipped.
        if (entry.position < area_size) {
            area[entry.position] = entry.id;
        }
    }
}

// The first record with the id decides; an id in no record gives rank_none.
uint8_t Vexling::get_rank(const Vexling_set_model* model, uint8_t id) {
    for (uint32_t i = 0; i < model->count; ++i) {
        if (model->data[i].id == id) {
            return rank_of(model->data[i].level);
        }
    }
    return rank_none;
}

void Vexling_randomizer::randomize() {
    std::vector<uint8_t> pool;
    const Vexling_set* creatures = vexling_set_model->get_data();
    for (uint32_t i = 0; i < vexling_set_model->count; ++i) {
        // Duplicates are kept, so an id in two creature records is twice as likely to be picked.
        pool.push_back(creatures[i].id);
    }
    if (model_table != nullptr) {
        add_uncatchable(pool);
    }
    random.reseed();

    Enemy_set* records = enemy_set_model->get_data();
    for (uint32_t i = 0; i < enemy_set_model->count && !pool.empty(); ++i) {
        Vexling_enemy_set* slots = records[i].vexlings;
        for (size_t s = 0; s < slots_per_encounter; ++s) {
            // An id of 0 marks a slot to leave alone; filling it would add a creature to the
            // encounter.
            if (slots[s].id == 0) {
                continue;
            }
            slots[s].id = draw(random.source_a, pool);
            if (s == 0) {
                continue;
            }
            // Slots are drawn from left to right, so this is the neighbour's new id. Slot 2 is not
            // compared with slot 0, and 5, 9, 5 can come out.
            const uint8_t before = slots[s - 1].id;
            // Without can_differ, a pool holding a single id would loop here forever.
            while (slots[s].id == before && can_differ(pool, before)) {
                slots[s].id = draw(random.source_a, pool);
            }
        }
    }

    // Runs after the draws, which would otherwise overwrite the story ids. The story slots still
    // use up their draws, so the setting does not shift the ids given to other slots.
    if (safety) {
        maintain_story_progress(records);
    }
}

void Vexling_rank_restriction::randomize() {
    // Index 0 stays empty: rank numbers run 1 to 4.
    std::array<std::vector<uint8_t>, rank_count + 1> rank_pools;
    std::vector<uint8_t> all_ids;
    // The rank of the first creature record of each id; rank_none for an id in no record.
    std::array<uint8_t, 256> rank_by_id{};
    const Vexling_set* creatures = vexling_set_model->get_data();
    for (uint32_t i = 0; i < vexling_set_model->count; ++i) {
        const Rank rank = rank_of(creatures[i].level);
        rank_pools[rank].push_back(creatures[i].id);
        all_ids.push_back(creatures[i].id);
        // The first record wins: if an id appears at rank 2 and later at rank 3, it joins both
        // pools but is itself replaced from the rank 2 pool.
        if (rank_by_id[creatures[i].id] == rank_none) {
            rank_by_id[creatures[i].id] = rank;
        }
    }

    std::vector<uint8_t> uncatchable_ids;
    if (model_table != nullptr) {
        get_uncatchable(all_ids, uncatchable_ids);
    }
    // The uncatchable ids have no rank of their own here, so they join all four pools.
    for (size_t rank = rank_rookie; rank <= rank_mega; ++rank) {
        rank_pools[rank].insert(rank_pools[rank].end(), uncatchable_ids.begin(),
                                uncatchable_ids.end());
    }
    // An id in no creature record is replaced from the uncatchable ids.
    auto pool_of = [&](uint8_t id) -> const std::vector<uint8_t>& {
        const uint8_t rank = rank_by_id[id];
        return rank == rank_none ? uncatchable_ids : rank_pools[rank];
    };

    random.reseed();

    Enemy_set* records = enemy_set_model->get_data();
    for (uint32_t i = 0; i < enemy_set_model->count; ++i) {
        Vexling_enemy_set* slots = records[i].vexlings;
        for (size_t s = 0; s < slots_per_encounter; ++s) {
            if (slots[s].id == 0) {
                continue;
            }
            // Looked up before the slot is overwritten, so the pool follows the id that stood
            // there. If that pool is empty, the id stays.
            const std::vector<uint8_t>& pool = pool_of(slots[s].id);
            if (pool.empty()) {
                continue;
            }
            slots[s].id = draw(random.source_a, pool);
            if (s == 0) {
                continue;
            }
            const uint8_t before = slots[s - 1].id;
            // The redraw follows the rank of the clashing id.
            while (slots[s].id == before) {
                // A clash on an uncatchable id is redrawn from the uncatchable ids alone, even if
                // the first draw came from a rank pool. When that pool has nothing else to give,
                // the repeat stays.
                const std::vector<uint8_t>& clash_pool = pool_of(slots[s].id);
                if (!can_differ(clash_pool, before)) {
                    break;
                }
                slots[s].id = draw(random.source_a, clash_pool);
            }
        }
    }

    if (safety) {
        maintain_story_progress(records);
    }
}
