#include "randomizers/vexling.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "randomizers/model.h"
#include "support/randomizer_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::creature;
using fixtures::encounter;
using fixtures::model_record;
using fixtures::ordinary_kind;

using Ids = std::array<uint8_t, 3>;

// Source A after srand(1): 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464,
// 5705, 28145, 23281, 16827, 9961, 491, 2995, 11942, 4827, 5436, 32391, 14604.
constexpr uint32_t seed_one = 1;

size_t slot_id_position(size_t record, size_t slot) {
    return record * 100 + 8 + 30 * slot;
}

Bytes encounter_table(const std::vector<Ids>& slots) {
    std::vector<Enemy_set> records;
    for (size_t i = 0; i < slots.size(); ++i) {
        // Fixed kinds matter to other randomizers only; these must not care.
        const uint8_t kind = i % 4 == 3 ? 0x37 : ordinary_kind;
        records.push_back(encounter(kind, static_cast<uint16_t>(i), 1, slots[i]));
    }
    return fixtures::table(records);
}

std::vector<Ids> slot_ids(Enemy_set_model& table) {
    std::vector<Ids> ids;
    for (uint32_t i = 0; i < table.count; ++i) {
        const Enemy_set& record = table.get_data()[i];
        ids.push_back({record.vexlings[0].id, record.vexlings[1].id, record.vexlings[2].id});
    }
    return ids;
}

// A slot id of one of the first count records.
std::function<bool(size_t)> slot_ids_of(size_t count) {
    return [count](size_t position) {
        return position < count * 100 && position % 100 >= 8 && position % 100 < 98 &&
               (position % 100 - 8) % 30 == 0;
    };
}

enum class Vexling_variant { any, rank };

std::unique_ptr<Vexling> make_vexling(Vexling_variant variant, Vexling_set_model* creatures,
                                      Enemy_set_model* encounters, Job_random& random,
                                      Vexling_options options = {}) {
    if (variant == Vexling_variant::any) {
        return std::make_unique<Vexling_randomizer>(creatures, encounters, random, options);
    }
    return std::make_unique<Vexling_rank_restriction>(creatures, encounters, random, options);
}

// The whole job of one randomizer over hand-made tables, with safety off so that only draws
// decide the result.
struct Vexling_case {
    const char* name;
    Vexling_variant variant;
    std::vector<Vexling_set> creatures;
    std::vector<uint16_t> model_refs;  // none: the uncatchable option is off
    std::vector<Ids> before;
    std::vector<Ids> after;
    std::vector<uint8_t> uncatchable_list;
};

void PrintTo(const Vexling_case& c, std::ostream* out) {
    *out << c.name;
}

class Vexling_draws : public testing::TestWithParam<Vexling_case> {};

TEST_P(Vexling_draws, follow_the_recurrence) {
    const Vexling_case& c = GetParam();
    Vexling_set_model creatures;
    fixtures::load(creatures, fixtures::table(c.creatures));
    Modeldt0 model_table;
    std::vector<Model_set> model_records;
    for (uint16_t ref : c.model_refs) {
        model_records.push_back(model_record(ref));
    }
    fixtures::load(model_table, fixtures::model_table_bytes(model_records));
    Enemy_set_model encounters;
    const Bytes before = encounter_table(c.before);
    fixtures::load(encounters, before);
    Job_random random(seed_one);

    auto randomizer =
        make_vexling(c.variant, &creatures, &encounters, random,
                     {Story_safety::off, c.model_refs.empty() ? nullptr : &model_table});
    randomizer->randomize();

    EXPECT_EQ(slot_ids(encounters), c.after);
    EXPECT_EQ(randomizer->get_uncatchable_list(), c.uncatchable_list);
    EXPECT_EQ(fixtures::changed_outside(before, fixtures::bytes_of(encounters),
                                        slot_ids_of(c.before.size())),
              std::vector<size_t>{});
}

const std::vector<Vexling_set> four_creatures{creature(1, 5), creature(2, 20), creature(3, 10),
                                              creature(4, 40)};
// Rookie 1, 3, 6; champion 2 (its first record); ultimate 4; mega 5 and the second 2.
const std::vector<Vexling_set> ranked_creatures{creature(1, 5),  creature(2, 20), creature(3, 10),
                                                creature(4, 40), creature(5, 60), creature(6, 12),
                                                creature(2, 50)};
const std::vector<Ids> ranked_encounters{{1, 3, 6}, {2, 2, 0}, {9, 4, 5}, {5, 5, 5},
                                         {0, 9, 1}, {6, 6, 6}, {4, 4, 4}};

INSTANTIATE_TEST_SUITE_P(
    Vexlings, Vexling_draws,
    testing::Values(
        // Pool 1, 2, 3, 4 (raw mod 4). Record 3: slot 1 draws 3 twice against 3, then 1.
        // Record 4 has no filled slot and costs no draw; record 5's slot 2 equals slot 0.
        Vexling_case{"any",
                     Vexling_variant::any,
                     four_creatures,
                     {},
                     {{1, 1, 1}, {0, 5, 0}, {3, 3, 0}, {1, 2, 3}, {0, 0, 0}, {2, 2, 2}},
                     {{2, 4, 3}, {0, 1, 0}, {2, 1, 0}, {3, 1, 2}, {0, 0, 0}, {2, 4, 2}},
                     {}},
        // Uncatchable 9 (twice in the model table), 1 is a creature, 168 from 0x0151: the pool
        // is 1, 2, 3, 4, 9, 168 (raw mod 6). Record 1: slot 2 is not compared with slot 0.
        Vexling_case{"any_uncatchable",
                     Vexling_variant::any,
                     four_creatures,
                     {18, 2, 18, 0x0151},
                     {{1, 1, 1}, {2, 0, 4}},
                     {{168, 9, 168}, {9, 0, 1}},
                     {9, 168}},
        // One id only: every clash is unsatisfiable, so each slot keeps its one draw.
        Vexling_case{
            "any_one_id", Vexling_variant::any, {creature(7, 1)}, {}, {{1, 1, 1}}, {{7, 7, 7}}, {}},
        // Uncatchable ids 0 (from 0 and 1): drawing them empties the slot.
        Vexling_case{
            "any_only_id_zero", Vexling_variant::any, {}, {0, 1}, {{5, 6, 7}}, {{0, 0, 0}}, {0}},
        // Empty pool: nothing drawn, nothing written.
        Vexling_case{"any_empty_pool", Vexling_variant::any, {}, {}, {{5, 6, 7}}, {{5, 6, 7}}, {}},
        // Rank pools: rookie 1 3 6, champion 2, ultimate 4, mega 5 2; 9 is in no pool.
        // Record 1: champion 2 clashes and its pool holds nothing else: kept. Record 2 and
        // the 9 of record 4: no draw. Record 3: slot 2 draws 2 against 2; the clashing id 2
        // is a champion, whose pool holds no other id, so it stays.
        Vexling_case{"rank",
                     Vexling_variant::rank,
                     ranked_creatures,
                     {},
                     ranked_encounters,
                     {{6, 3, 6}, {2, 2, 0}, {9, 4, 5}, {5, 2, 2}, {0, 9, 3}, {1, 3, 6}, {4, 4, 4}},
                     {}},
        // Every rank pool ends with 9, 9, 168; the uncatchable pool is 9, 9, 168. Record 0:
        // slot 1 draws 168 against 168 and redraws from the uncatchable pool (6334 mod 3 = 1:
        // 9); slot 2 draws 9 against 9 and redraws there too (19169 mod 3 = 2: 168).
        Vexling_case{
            "rank_uncatchable",
            Vexling_variant::rank,
            ranked_creatures,
            {18, 2, 18, 0x0151},
            ranked_encounters,
            {{168, 9, 168}, {2, 9, 0}, {9, 168, 5}, {5, 2, 9}, {0, 9, 168}, {3, 6, 9}, {4, 168, 4}},
            {}},
        // Creature 1 and uncatchable 0: slot 0 (9, not a creature) draws 0; slot 1 draws 0
        // (18467 mod 2 = 1) against 0, and the pool of 0 holds nothing else.
        Vexling_case{"rank_only_id_zero",
                     Vexling_variant::rank,
                     {creature(1, 5)},
                     {1},
                     {{9, 1, 0}},
                     {{0, 0, 0}},
                     {}},
        Vexling_case{
            "rank_empty_pools", Vexling_variant::rank, {}, {}, {{5, 6, 7}}, {{5, 6, 7}}, {}}),
    [](const testing::TestParamInfo<Vexling_case>& info) { return info.param.name; });

using Safety = Story_safety;

struct Story_entry {
    size_t position;
    uint8_t id;
};

const std::vector<Story_entry> vanilla_entries{
    {slot_id_position(8, 0), 67},
    {slot_id_position(15, 0), 76},
    {slot_id_position(40, 1), 209},
    {slot_id_position(66, 2), 218},
};
const std::vector<Story_entry> alternative_entries{
    {slot_id_position(47, 0), 84},
    {slot_id_position(50, 0), 36},
    {slot_id_position(57, 2), 92},
    {slot_id_position(64, 1), 139},
};

Bytes run_with_safety(Vexling_variant variant, Safety safety, const Bytes& encounter_bytes) {
    Vexling_set_model creatures;
    fixtures::load(creatures,
                   fixtures::table(std::vector<Vexling_set>{creature(10, 5), creature(11, 5)}));
    Enemy_set_model encounters;
    fixtures::load(encounters, encounter_bytes);
    Job_random random(1234567);
    auto randomizer = make_vexling(variant, &creatures, &encounters, random, {safety, nullptr});
    randomizer->randomize();
    return fixtures::bytes_of(encounters);
}

TEST(Vexling_safety, forces_only_the_chosen_set_over_the_draws) {
    const Bytes before = encounter_table(std::vector<Ids>(70, Ids{10, 10, 10}));
    for (Vexling_variant variant : {Vexling_variant::any, Vexling_variant::rank}) {
        const Bytes off = run_with_safety(variant, Safety::off, before);
        const std::vector<std::pair<Safety, const std::vector<Story_entry>*>> sets{
            {Safety::vanilla, &vanilla_entries}, {Safety::alternative, &alternative_entries}};
        for (const auto& [safety, entries] : sets) {
            const Bytes forced = run_with_safety(variant, safety, before);
            std::set<size_t> positions;
            for (const Story_entry& entry : *entries) {
                EXPECT_EQ(forced[entry.position], entry.id);
                positions.insert(entry.position);
            }
            const auto outside = fixtures::changed_outside(
                off, forced, [&](size_t position) { return positions.count(position) == 1; });
            EXPECT_EQ(outside, std::vector<size_t>{});
        }
        // With safety off the draws stand: only 10 and 11 anywhere.
        for (const Story_entry& entry : vanilla_entries) {
            EXPECT_TRUE(off[entry.position] == 10 || off[entry.position] == 11);
        }
    }
}

struct Short_case {
    size_t records;    // table records, each with three filled slots
    size_t file_size;  // zero bytes after the records up to here
    Safety safety;
    std::vector<Story_entry> written;
};

TEST(Vexling_safety, positions_beyond_the_file_are_skipped) {
    const std::vector<Short_case> cases{
        // Inside the file but past the table's records: still written.
        {10, 7000, Safety::vanilla, vanilla_entries},
        {45, 4600, Safety::vanilla, {vanilla_entries[0], vanilla_entries[1], vanilla_entries[2]}},
        {60, 6668, Safety::vanilla, {vanilla_entries[0], vanilla_entries[1], vanilla_entries[2]}},
        {60, 6669, Safety::vanilla, vanilla_entries},
        {40, 5000, Safety::alternative, {alternative_entries[0]}},
        {0, 4700, Safety::alternative, {}},
        {0, 0, Safety::vanilla, {}},
    };
    for (const Short_case& c : cases) {
        Bytes before = fixtures::lay_out(
            std::vector<Enemy_set>(c.records, encounter(ordinary_kind, 1, 1, {10, 10, 10})),
            c.file_size);
        before.resize(c.file_size);
        for (Vexling_variant variant : {Vexling_variant::any, Vexling_variant::rank}) {
            const Bytes off = run_with_safety(variant, Safety::off, before);
            const Bytes forced = run_with_safety(variant, c.safety, before);
            ASSERT_EQ(forced.size(), c.file_size);
            std::set<size_t> positions;
            for (const Story_entry& entry : c.written) {
                EXPECT_EQ(forced[entry.position], entry.id) << c.file_size;
                positions.insert(entry.position);
            }
            EXPECT_EQ(
                fixtures::changed_outside(
                    off, forced, [&](size_t position) { return positions.count(position) == 1; }),
                std::vector<size_t>{})
                << c.file_size;
            // Past the records nothing but the written positions changes.
            EXPECT_EQ(fixtures::changed_outside(before, forced,
                                                [&](size_t position) {
                                                    return position < c.records * 100 ||
                                                           positions.count(position) == 1;
                                                }),
                      std::vector<size_t>{})
                << c.file_size;
        }
    }
}

TEST(Vexling_draws, same_seed_gives_the_same_bytes) {
    std::vector<Ids> slots;
    for (size_t i = 0; i < 80; ++i) {
        slots.push_back({static_cast<uint8_t>(i % 7), static_cast<uint8_t>(1 + i % 5),
                         static_cast<uint8_t>(i % 3)});
    }
    const Bytes before = encounter_table(slots);
    for (Vexling_variant variant : {Vexling_variant::any, Vexling_variant::rank}) {
        std::vector<Bytes> results;
        for (int run = 0; run < 2; ++run) {
            Vexling_set_model creatures;
            fixtures::load(creatures, fixtures::table(std::vector<Vexling_set>{
                                          creature(1, 5), creature(2, 20), creature(3, 40),
                                          creature(4, 60), creature(5, 6)}));
            Modeldt0 model_table;
            fixtures::load(model_table,
                           fixtures::model_table_bytes({model_record(40), model_record(2)}));
            Enemy_set_model encounters;
            fixtures::load(encounters, before);
            Job_random random(1700000000);
            auto randomizer = make_vexling(variant, &creatures, &encounters, random,
                                           {Story_safety::vanilla, &model_table});
            randomizer->randomize();
            results.push_back(fixtures::bytes_of(encounters));
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_NE(results[0], before);
    }
}

TEST(Vexling_draws, restart_the_sequence_after_an_earlier_randomizer_of_the_job) {
    // Both reseed with the same seconds reading, so the model draws do not shift the
    // creature draws: the result is the one of the "any" case.
    Vexling_set_model creatures;
    fixtures::load(creatures, fixtures::table(four_creatures));
    Enemy_set_model encounters;
    fixtures::load(
        encounters,
        encounter_table({{1, 1, 1}, {0, 5, 0}, {3, 3, 0}, {1, 2, 3}, {0, 0, 0}, {2, 2, 2}}));
    Job_random random(seed_one);
    Model_randomizer(&encounters, random).randomize();
    Vexling_randomizer randomizer(&creatures, &encounters, random, {Story_safety::off, nullptr});
    randomizer.randomize();
    EXPECT_EQ(slot_ids(encounters),
              (std::vector<Ids>{{2, 4, 3}, {0, 1, 0}, {2, 1, 0}, {3, 1, 2}, {0, 0, 0}, {2, 4, 2}}));
}

TEST(Vexling_uncatchable, adds_each_id_once_and_gets_every_record) {
    Vexling_set_model creatures;
    Enemy_set_model encounters;
    Modeldt0 model_table;
    // Candidates 9, 1, 9, 168 (0x0151), 128 (0x0300), 0.
    fixtures::load(model_table, fixtures::model_table_bytes(
                                    {model_record(18), model_record(2), model_record(18),
                                     model_record(0x0151), model_record(0x0300), model_record(0)}));
    Job_random random(seed_one);
    Vexling_randomizer randomizer(&creatures, &encounters, random,
                                  {Story_safety::vanilla, &model_table});

    std::vector<uint8_t> pool{1, 2};
    randomizer.add_uncatchable(pool);
    EXPECT_EQ(pool, (std::vector<uint8_t>{1, 2, 9, 168, 128, 0}));
    EXPECT_EQ(randomizer.get_uncatchable_list(), (std::vector<uint8_t>{9, 168, 128, 0}));
    randomizer.add_uncatchable(pool);
    EXPECT_EQ(pool.size(), 6u);
    EXPECT_EQ(randomizer.get_uncatchable_list().size(), 4u);

    std::vector<uint8_t> out{77};
    randomizer.get_uncatchable({1, 2}, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{77, 9, 9, 168, 128, 0}));
}

TEST(Vexling_get_rank, follows_the_level_bounds_and_the_first_record) {
    Vexling_set_model creatures;
    fixtures::load(creatures, fixtures::table(std::vector<Vexling_set>{
                                  creature(1, 15), creature(2, 16), creature(3, 31),
                                  creature(4, 32), creature(5, 47), creature(6, 48),
                                  creature(7, 255), creature(8, 0), creature(1, 40)}));
    const std::vector<std::pair<uint8_t, uint8_t>> cases{{1, 1}, {2, 2}, {3, 2}, {4, 3},  {5, 3},
                                                         {6, 4}, {7, 4}, {8, 1}, {99, 0}, {0, 0}};
    for (const auto& [id, rank] : cases) {
        EXPECT_EQ(Vexling::get_rank(&creatures, id), rank) << int{id};
    }
}

}  // namespace
