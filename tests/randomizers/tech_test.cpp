/*
 * Exercises two passes that refill the techniques and AI entries of encounter slots, one drawing
 * from the whole technique pool and the other from the band matching the creature's level. Row
 * lists are turned into technique, encounter and creature tables, loaded into models, and given to
 * the chosen pass by a common helper that also checks which bytes moved. Fixed expectations pin
 * the outcome and the draw count for one seed, while loops over many seeds check the rules that
 * hold whatever is drawn. The exception list is read from a file when randomize() runs, so its
 * folder has to outlive that call.
 */
#include "randomizers/tech.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/technique_fixtures.h"
#include "support/test_image.h"

namespace {

using fixtures::Bytes;

using fixtures::seed;
constexpr int unchanged = -1;

struct Tech_row {
    uint8_t id;
    uint8_t category;
    uint8_t rank;
    // Pairs of index and value written into the technique's effect array; entries not named keep
    // what the fixture sets. The pair {4, 0x01} is what makes technique 03 the matched assist.
    std::vector<std::pair<int, uint8_t>> effect;
};

// Attacks, neither-nor techniques, a matched and two unmatched assists, an exception (F0)
// and a skipped slot.
const std::vector<Tech_row> tech_rows = {
    {0x01, 0x00, 0x00, {}}, {0x02, 0x13, 0x05, {}}, {0x03, 0x0C, 0x10, {{4, 0x01}}},
    {0x04, 0x2D, 0x20, {}}, {0x05, 0x51, 0x30, {}}, {0xF0, 0x00, 0x00, {}},
    {0x06, 0x94, 0x12, {}}, {0x07, 0x00, 0x00, {}}, {0x08, 0x32, 0x01, {}},
    {0x09, 0x1D, 0x02, {}},
};

struct Encounter_row {
    uint8_t kind;
    std::array<uint8_t, 3> ids;
};

// Rows 1, 2 and 4 are fixed encounters, through two different kinds, and rows 0 and 3 are ordinary
// ones. The ids lead the band variant into all four bands, and 0x00 and 0x09 also cover the lookup
// that finds no creature, which ends in the rookie band.
const std::vector<Encounter_row> encounter_rows = {
    {fixtures::ordinary_kind, {0x01, 0x00, 0x02}},
    {0x37, {0x02, 0x03, 0x00}},
    {0x1A, {0x04, 0x01, 0x09}},
    {fixtures::ordinary_kind, {0x03, 0x04, 0x05}},
    {0x37, {0x00, 0x00, 0x00}},
};

// Creature levels: 0x01 ultimate (0x2F), 0x02 mega (0x30), 0x03 rookie, 0x04 champion,
// 0x05 ultimate; 0x09 and 0x00 are not in the table.
const std::vector<std::pair<uint8_t, uint8_t>> creature_rows = {
    {0x01, 0x2F}, {0x02, 0x30}, {0x03, 0x05}, {0x04, 0x10}, {0x05, 0x20}};

Bytes technique_table(const std::vector<Tech_row>& rows) {
    std::vector<Skill_set> slots;
    for (const Tech_row& row : rows) {
        Skill_set tech = fixtures::technique(row.id, row.category, row.rank);
        for (const auto& [index, value] : row.effect) {
            tech.effect[index] = value;
        }
        slots.push_back(tech);
        // The skipped slot pushes later techniques back by one, so 04 sits at slot index 4 but
        // record index 3. A pass that counted slots instead of records would pick different ids.
        if (slots.size() == 3) {
            slots.push_back(fixtures::skipped_slot(0x44));
        }
    }
    return fixtures::wazadata_bytes(slots);
}

Bytes encounter_table(const std::vector<Encounter_row>& rows) {
    std::vector<Enemy_set> records;
    uint16_t model = 0x100;
    for (const Encounter_row& row : rows) {
        records.push_back(fixtures::encounter(row.kind, model++, 2, row.ids));
    }
    Bytes bytes = fixtures::table(records);
    // Four bytes are too few for another record, so they must survive as a tail that isn't
    // counted. With no rows they are the entire table.
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    return bytes;
}

Bytes creature_table() {
    std::vector<Vexling_set> records;
    for (const auto& [id, level] : creature_rows) {
        records.push_back(fixtures::creature(id, level));
    }
    return fixtures::table(records);
}

enum class Tech_variant { any, rank };

struct Tables {
    Bytes techs = technique_table(tech_rows);
    Bytes encounters = encounter_table(encounter_rows);
    Bytes creatures = creature_table();
    std::string config = "F0\n";
};

struct Tech_loaded {
    Skill_set_model skills;
    Enemy_set_model encounters;
    Vexling_set_model creatures;
    Job_random random{seed};
};

// Reduces a file offset to an offset in its record and then in its slot. Bytes from techs to the
// end of a slot are accepted and whatever precedes techs is not. This relies on unknown98 directly
// following the slot array.
bool technique_field(std::size_t position) {
    const std::size_t in_record = position % sizeof(Enemy_set);
    if (in_record < offsetof(Enemy_set, vexlings) || in_record >= offsetof(Enemy_set, unknown98)) {
        return false;
    }
    const std::size_t in_slot =
        (in_record - offsetof(Enemy_set, vexlings)) % sizeof(Vexling_enemy_set);
    return in_slot >= offsetof(Vexling_enemy_set, techs);
}

// Runs one variant; checks that only technique fields of counted records changed and that
// the other tables are untouched. The randomizer's exception is passed on.
std::unique_ptr<Tech_loaded> run(Tech_variant variant, const Tables& tables,
                                 uint32_t run_seed = seed) {
    auto result = std::make_unique<Tech_loaded>();
    result->random = Job_random(run_seed);
    fixtures::load(result->skills, tables.techs);
    fixtures::load(result->encounters, tables.encounters);
    fixtures::load(result->creatures, tables.creatures);
    krv_test::Temp_folder folder("krv_tech");
    const auto config = folder.write_text("exception_skill.config", tables.config);
    std::unique_ptr<Tech> randomizer;
    if (variant == Tech_variant::any) {
        randomizer = std::make_unique<Tech_randomizer>(&result->skills, &result->encounters,
                                                       result->random, config);
    } else {
        randomizer = std::make_unique<Tech_maintain_type>(
            &result->skills, &result->encounters, &result->creatures, result->random, config);
    }
    randomizer->randomize();
    EXPECT_EQ(fixtures::bytes_of(result->skills), tables.techs);
    EXPECT_EQ(fixtures::bytes_of(result->creatures), tables.creatures);
    for (std::size_t position :
         fixtures::changed_positions(tables.encounters, fixtures::bytes_of(result->encounters))) {
        // Needed besides the next check, which works modulo the record size and could accept an
        // offset in a partial record at the end.
        EXPECT_LT(position, result->encounters.count * sizeof(Enemy_set));
        EXPECT_TRUE(technique_field(position)) << position;
    }
    return result;
}

// Source A's next value after a reseed and `draws` draws.
int next_rand_after(uint32_t run_seed, int draws) {
    Source_a reference;
    reference.srand(run_seed);
    for (int i = 0; i < draws; ++i) {
        reference.rand();
    }
    return reference.rand();
}

struct Expected_slot {
    uint32_t record;
    uint32_t slot;
    // Each AI entry is condition, tech_slot, target. For example 0x01, 0x03, 0x02, 1, 1, 8, 9, 2,
    // 5, 0, 3, 1, 0, 0, 0 puts condition 9 and target 5 on the second technique, 0x03.
    std::array<int, 15> fields;  // techs, then ai entries; unchanged = as before the pass
};

void expect_slots(Tech_loaded& result, const Bytes& before,
                  const std::vector<Expected_slot>& expected) {
    Enemy_set_model original;
    fixtures::load(original, before);
    for (const Expected_slot& e : expected) {
        SCOPED_TRACE("record " + std::to_string(e.record) + " slot " + std::to_string(e.slot));
        const Bytes old_fields =
            fixtures::tech_fields(original.get_data()[e.record].vexlings[e.slot]);
        const Bytes new_fields =
            fixtures::tech_fields(result.encounters.get_data()[e.record].vexlings[e.slot]);
        for (std::size_t k = 0; k < e.fields.size(); ++k) {
            const int want = e.fields[k] == unchanged ? old_fields[k] : e.fields[k];
            EXPECT_EQ(new_fields[k], want) << "field " << k;
        }
    }
}

// Records 0 and 3 are ordinary: one technique, AI entry 0 set, entries 1 and 2 cleared, entry 3
// left alone. Records 1, 2 and 4 are fixed: three techniques, and entry 3 is cleared too. The
// expected conditions fit a list of 1, 0, 2 from which an unmatched assist takes the 2 and the
// others take what is left in order: 05, 09, 06 gets 1, 2, 0 because 09 is an assist, and 08, 07,
// 05 gets 1, 0, 2.
TEST(Tech_randomizer, gives_every_creature_slot_techniques_from_the_pool) {
    const Tables tables;
    auto result = run(Tech_variant::any, tables);
    expect_slots(*result, tables.encounters,
                 {
                     {0, 0, {0x02, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {0, 1, {0x01, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {0, 2, {0x08, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {1, 0, {0x01, 0x03, 0x02, 1, 1, 8, 9, 2, 5, 0, 3, 1, 0, 0, 0}},
                     {1, 1, {0x08, 0x05, 0x03, 1, 1, 0, 0, 2, 8, 9, 3, 5, 0, 0, 0}},
                     {1, 2, {0x07, 0x06, 0x09, 1, 1, 8, 0, 2, 8, 2, 3, 1, 0, 0, 0}},
                     {2, 0, {0x05, 0x09, 0x06, 1, 1, 8, 2, 2, 1, 0, 3, 8, 0, 0, 0}},
                     {2, 1, {0x05, 0x07, 0x09, 1, 1, 8, 0, 2, 8, 2, 3, 1, 0, 0, 0}},
                     {2, 2, {0x05, 0x03, 0x01, 1, 1, 8, 9, 2, 5, 0, 3, 8, 0, 0, 0}},
                     {3, 0, {0x07, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {3, 1, {0x08, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {3, 2, {0x05, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {4, 0, {0x01, 0x08, 0x09, 1, 1, 8, 0, 2, 0, 2, 3, 1, 0, 0, 0}},
                     {4, 1, {0x08, 0x07, 0x05, 1, 1, 0, 0, 2, 8, 2, 3, 8, 0, 0, 0}},
                     {4, 2, {0x07, 0x04, 0x03, 1, 1, 8, 2, 2, 1, 9, 3, 5, 0, 0, 0}},
                 });
    // The next value has to be number 46 of the stream, so a pass with the right techniques but an
    // extra or missing draw still fails.
    EXPECT_EQ(result->random.source_a.rand(), next_rand_after(seed, 45));
}

// Record 0 shows the lookup: creature 01 has level 0x2F and gets 04 from the ultimate band, 02 has
// level 0x30 and gets 05 from the mega band, and 00, absent from the creature table, gets 08 from
// the rookie band. Unlike the other variant, this one leaves AI entry 3 alone in fixed encounters.
// An assist in front takes condition 2, so 09, 08, 01 gets 2, 1, 0.
TEST(Tech_maintain_type, draws_from_the_band_of_the_creature_level) {
    // Bands: rookie 01 02 07 08 09, champion 03 06, ultimate 04, mega 05. Fixed encounters
    // whose band has fewer than three techniques keep their slot and draw nothing.
    const Tables tables;
    auto result = run(Tech_variant::rank, tables);
    expect_slots(*result, tables.encounters,
                 {
                     {0, 0, {0x04, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {0, 1, {0x08, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {0, 2, {0x05, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {1, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
                     {1, 1, {0x08, 0x02, 0x07, 1, 1, 0, 0, 2, 1, 2, 3, 8, -1, -1, -1}},
                     {1, 2, {0x08, 0x07, 0x09, 1, 1, 0, 0, 2, 8, 2, 3, 1, -1, -1, -1}},
                     {2, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
                     {2, 1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
                     {2, 2, {0x08, 0x02, 0x01, 1, 1, 0, 0, 2, 1, 2, 3, 8, -1, -1, -1}},
                     {3, 0, {0x01, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {3, 1, {0x06, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {3, 2, {0x04, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, -1, -1, -1}},
                     {4, 0, {0x08, 0x01, 0x09, 1, 1, 0, 0, 2, 8, 2, 3, 1, -1, -1, -1}},
                     {4, 1, {0x09, 0x08, 0x01, 2, 1, 1, 1, 2, 0, 0, 3, 8, -1, -1, -1}},
                     {4, 2, {0x09, 0x07, 0x01, 2, 1, 1, 1, 2, 8, 0, 3, 8, -1, -1, -1}},
                 });
    // The total equals that of the other variant even though three fixed slots draw nothing here,
    // so the draw count can't be derived from the number of slots served.
    EXPECT_EQ(result->random.source_a.rand(), next_rand_after(seed, 45));
}

TEST(Tech, every_pass_keeps_the_rules_of_its_variant) {
    const Tables tables;
    Enemy_set_model original;
    fixtures::load(original, tables.encounters);
    for (Tech_variant variant : {Tech_variant::any, Tech_variant::rank}) {
        for (uint32_t s = 0; s < 100; ++s) {
            SCOPED_TRACE("seed " + std::to_string(s));
            auto result = run(variant, tables, s);
            for (uint32_t i = 0; i < result->encounters.count; ++i) {
                const Enemy_set& record = result->encounters.get_data()[i];
                for (uint32_t j = 0; j < 3; ++j) {
                    const Vexling_enemy_set& slot = record.vexlings[j];
                    const Vexling_enemy_set& old = original.get_data()[i].vexlings[j];
                    EXPECT_NE(slot.techs[0], 0xF0);
                    if (!is_fixed_encounter(record)) {
                        EXPECT_EQ(slot.techs[1], 0);
                        EXPECT_EQ(slot.techs[2], 0);
                        EXPECT_EQ(slot.ai[0].tech_slot, 1);
                        for (int k : {1, 2}) {
                            EXPECT_EQ(
                                slot.ai[k].condition | slot.ai[k].tech_slot | slot.ai[k].target, 0);
                        }
                        EXPECT_EQ(slot.ai[3].condition, old.ai[3].condition);
                        EXPECT_EQ(slot.ai[3].tech_slot, old.ai[3].tech_slot);
                        EXPECT_EQ(slot.ai[3].target, old.ai[3].target);
                        continue;
                    }
                    // A served slot has 1 here. The test relies on the fixture's own value being
                    // something else; otherwise a slot left as it was would be taken for a served
                    // one and fail the checks below.
                    if (slot.ai[0].tech_slot != 1) {
                        // Kept whole: only a band list can be unable to serve it here.
                        EXPECT_EQ(variant, Tech_variant::rank);
                        EXPECT_EQ(fixtures::tech_fields(slot), fixtures::tech_fields(old));
                        continue;
                    }
                    // Pool ids are distinct, so three positions give three ids.
                    EXPECT_EQ(std::set<uint8_t>(slot.techs, slot.techs + 3).size(), 3u);
                    const uint8_t first = slot.techs[0];
                    // Which techniques may come first depends on the variant. The whole pool
                    // allows 01, 05, 07 and 08 in front, whereas the band variant bars category 0,
                    // which rules out 01 and 07. Both may still follow in second or third
                    // position, as in 08, 02, 01. Ordinary slots are exempt and have already left
                    // the loop body above.
                    if (variant == Tech_variant::any) {
                        EXPECT_TRUE(first == 0x01 || first == 0x05 || first == 0x07 ||
                                    first == 0x08);
                        EXPECT_EQ(slot.ai[3].condition | slot.ai[3].target, 0);
                    } else {
                        EXPECT_NE(first, 0x01);
                        EXPECT_NE(first, 0x07);
                        EXPECT_EQ(slot.ai[3].condition, old.ai[3].condition);
                    }
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_EQ(slot.ai[k].tech_slot, k + 1);
                    }
                }
            }
        }
    }
}

TEST(Tech, fixed_encounter_conditions_follow_the_condition_list) {
    // Pool: one attack (the only possible first technique), one assist, one other technique.
    // With the assist unmatched the conditions are 1, 2, 0 when it sits in slot 1 and
    // 1, 0, 2 when it sits in slot 2; a matched assist takes its rule's condition 9.
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> assist_effect;
        std::array<uint8_t, 3> assist_in_slot_1;
        std::array<uint8_t, 3> assist_in_slot_2;
    };
    const std::vector<Case> cases = {
        {"unmatched assist", {}, {1, 2, 0}, {1, 0, 2}},
        {"matched assist", {{4, 0x01}}, {1, 9, 0}, {1, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables tables;
        tables.techs = technique_table(
            {{0x31, 0x00, 0x00, {}}, {0x32, 0x1C, 0x00, c.assist_effect}, {0x33, 0x13, 0x00, {}}});
        tables.encounters = encounter_table({{0x1A, {0x03, 0x00, 0x03}}});
        // Collects the positions the assist took. The final check needs both to have occurred,
        // otherwise one of the two expected arrays would never have been compared.
        std::set<uint8_t> assist_slots;
        for (uint32_t s = 0; s < 64; ++s) {
            auto result = run(Tech_variant::any, tables, s);
            for (const Vexling_enemy_set& slot : result->encounters.get_data()[0].vexlings) {
                ASSERT_EQ(slot.techs[0], 0x31);
                const bool in_slot_1 = slot.techs[1] == 0x32;
                assist_slots.insert(in_slot_1 ? 1 : 2);
                const std::array<uint8_t, 3> conditions = {
                    slot.ai[0].condition, slot.ai[1].condition, slot.ai[2].condition};
                EXPECT_EQ(conditions, in_slot_1 ? c.assist_in_slot_1 : c.assist_in_slot_2);
            }
        }
        EXPECT_EQ(assist_slots, (std::set<uint8_t>{1, 2}));
    }
}

TEST(Tech, lists_that_cannot_serve_leave_slots_unchanged_without_a_draw) {
    struct Case {
        const char* name;
        Tech_variant variant;
        std::vector<Tech_row> techs;
        std::vector<Encounter_row> encounters;
        std::string config;
    };
    // An ordinary slot needs one technique, so an empty pool or band leaves it alone, as in the
    // first two cases. A fixed slot needs three techniques, one of which may come first; the next
    // four cases each miss one of these conditions. In the rookie case 00 and 09 aren't in the
    // creature table and 03 has level 0x05, so all three use the band of 01, 07 and 08. That is
    // enough techniques, but each has category 0; 09 with rank 0x10 is in the champion band and
    // can't help.
    const std::vector<Case> cases = {
        {"every technique an exception", Tech_variant::any, tech_rows, encounter_rows,
         "1\n2\n3\n4\n5\n6\n7\n8\n9\nF0\n"},
        {"no technique at all", Tech_variant::rank, {}, encounter_rows, ""},
        {"fixed encounter, two techniques",
         Tech_variant::any,
         {{0x01, 0x00, 0x00, {}}, {0x02, 0x00, 0x00, {}}},
         {{0x37, {1, 2, 3}}},
         ""},
        {"fixed encounter, two after exceptions",
         Tech_variant::any,
         {{0x01, 0x00, 0x00, {}}, {0x02, 0x00, 0x00, {}}, {0xF0, 0x00, 0x00, {}}},
         {{0x37, {1, 2, 3}}},
         "f0"},
        {"fixed encounter, no attack",
         Tech_variant::any,
         {{0x02, 0x13, 0x00, {}}, {0x03, 0x1C, 0x00, {}}, {0x04, 0x34, 0x00, {}}},
         {{0x1A, {1, 2, 3}}},
         ""},
        {"fixed encounter, rookie band only category 0",
         Tech_variant::rank,
         {{0x01, 0x00, 0x00, {}},
          {0x07, 0x00, 0x01, {}},
          {0x08, 0x00, 0x02, {}},
          {0x09, 0x13, 0x10, {}}},
         {{0x37, {0x00, 0x03, 0x09}}},
         ""},
        {"no encounter", Tech_variant::any, tech_rows, {}, "F0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables tables;
        tables.techs = technique_table(c.techs);
        tables.encounters = encounter_table(c.encounters);
        // The lists vary in form as well: f0 in lower case and without a final newline has to
        // exclude technique F0, or that case would have three techniques and be served.
        tables.config = c.config;
        auto result = run(c.variant, tables);
        EXPECT_EQ(fixtures::bytes_of(result->encounters), tables.encounters);
        // Reseeded, then not one draw.
        EXPECT_EQ(result->random.source_a.rand(), next_rand_after(seed, 0));
    }
}

TEST(Tech, a_missing_exception_file_makes_every_technique_eligible) {
    // With only F0 in the table, an ordinary creature gets F0 when nothing is excepted.
    Tables tables;
    tables.techs = technique_table({{0xF0, 0x00, 0x00, {}}});
    tables.encounters = encounter_table({{fixtures::ordinary_kind, {1, 0, 0}}});
    auto result = std::make_unique<Tech_loaded>();
    fixtures::load(result->skills, tables.techs);
    fixtures::load(result->encounters, tables.encounters);
    krv_test::Temp_folder folder("krv_tech_missing");
    // The folder exists but the file doesn't. That has to count as an empty list and not as an
    // error, unlike a line that can't be parsed.
    Tech_randomizer(&result->skills, &result->encounters, result->random,
                    folder.path() / "exception_skill.config")
        .randomize();
    for (const Vexling_enemy_set& slot : result->encounters.get_data()[0].vexlings) {
        EXPECT_EQ(slot.techs[0], 0xF0);
    }
}

TEST(Tech, a_bad_exception_line_stops_the_pass_before_any_change) {
    const Tables tables;
    krv_test::Temp_folder folder("krv_tech_bad_config");
    const auto config = folder.write_text("exception_skill.config", "F0\nnot a number\n");
    for (Tech_variant variant : {Tech_variant::any, Tech_variant::rank}) {
        Tech_loaded state;
        fixtures::load(state.skills, tables.techs);
        fixtures::load(state.encounters, tables.encounters);
        fixtures::load(state.creatures, tables.creatures);
        std::unique_ptr<Tech> randomizer;
        if (variant == Tech_variant::any) {
            randomizer = std::make_unique<Tech_randomizer>(&state.skills, &state.encounters,
                                                           state.random, config);
        } else {
            randomizer = std::make_unique<Tech_maintain_type>(
                &state.skills, &state.encounters, &state.creatures, state.random, config);
        }
        EXPECT_EQ(krv_test::error_of([&] { randomizer->randomize(); }),
                  "Bad line 2 in " + config.string() + ": \"not a number\"");
        EXPECT_EQ(fixtures::bytes_of(state.encounters), tables.encounters);
    }
}

TEST(Tech, same_seed_gives_the_same_bytes) {
    const Tables tables;
    for (Tech_variant variant : {Tech_variant::any, Tech_variant::rank}) {
        auto first = run(variant, tables);
        auto second = run(variant, tables);
        EXPECT_EQ(fixtures::bytes_of(first->encounters), fixtures::bytes_of(second->encounters));
        EXPECT_NE(fixtures::bytes_of(first->encounters), tables.encounters);
    }
}

TEST(Tech, arbitrary_bytes_stay_inside_the_tables) {
    uint32_t techniques = 0;
    uint32_t encounters = 0;
    for (std::size_t size : fixtures::arbitrary_sizes) {
        for (uint32_t s = 0; s < 3; ++s) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(s));
            Tables tables;
            tables.techs = fixtures::arbitrary_wazadata(s * 7919 + size, size * 4);
            tables.encounters = fixtures::arbitrary_bytes(s * 104729 + size, size * 2);
            // Every third record a fixed encounter.
            for (std::size_t at = 1; at < tables.encounters.size(); at += 3 * sizeof(Enemy_set)) {
                tables.encounters[at] = 0x37;
            }
            tables.creatures = fixtures::arbitrary_bytes(s * 15485863 + size, size);
            tables.config = "";
            for (Tech_variant variant : {Tech_variant::any, Tech_variant::rank}) {
                auto result = run(variant, tables, s);
                techniques += result->skills.count;
                encounters += result->encounters.count;
            }
        }
    }
    // The inputs do frame records.
    EXPECT_GT(techniques, 100u);
    EXPECT_GT(encounters, 100u);
}

}  // namespace
