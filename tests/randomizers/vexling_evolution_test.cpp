/*
 * Exercises the two randomizers that rewrite the target, code and aux fields of creature records.
 * Each test builds a table as raw bytes, sends it through run, which loads, randomizes and
 * compares it byte by byte with the input, and then looks at the returned model for exact values.
 * The Job_random passed in is shared with the test, so reading its source_a or clock after run
 * shows how many numbers the randomizer used. Those reads advance the same state, so they have to
 * come after run.
 */
#include "randomizers/vexling_evolution.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "support/technique_fixtures.h"

namespace {

using fixtures::Bytes;

using fixtures::seed;
// Turns a seed, taken as seconds, into the clock's nanoseconds. The tests expect the next reading
// to be seed times this plus 1, which means exactly one reading was taken before.
constexpr uint64_t nanoseconds_per_second = 1'000'000'000;
// Targets that no record of the tests starts with nor draws.
constexpr std::array<uint8_t, 5> untouched_targets = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5};
// Both variants must write these bytes to every record, even to one whose targets are left alone.
constexpr std::array<uint8_t, 5> expected_aux = {0, 2, 4, 6, 8};

// The tests fill this by position, so the field order matters: {0x03, 20, 8} is id 3, level 20,
// code 8.
struct Creature {
    uint8_t id;
    uint8_t level;
    uint8_t code;
};

// One row for each record, in table order, since nothing may reorder the table.
struct Expected {
    std::array<uint8_t, 5> targets;
    uint8_t code;
};

// A creature table with the given records, its zero record and a few trailing bytes.
Bytes creature_table(const std::vector<Creature>& creatures) {
    std::vector<Vexling_set> records;
    for (const Creature& c : creatures) {
        Vexling_set record = fixtures::creature(c.id, c.level);
        record.vexolution_code = c.code;
        // The marker makes a skipped record recognizable: it survives only if no target was
        // written.
        std::copy(untouched_targets.begin(), untouched_targets.end(), record.vexolutions);
        records.push_back(record);
    }
    Bytes bytes = fixtures::table(records);
    // These bytes, 0x70 to 0x76, follow the last record, so a write that runs off the end shows up
    // as a changed position.
    for (uint8_t i = 0; i < 7; ++i) {
        bytes.push_back(static_cast<uint8_t>(0x70 + i));
    }
    return bytes;
}

// Works on the offset within a record, so it relies on the table starting at byte 0. The targets
// are accepted by the second condition, because they lie behind vexolution_aux in the record. It
// says nothing about which record is hit; run checks that bound itself.
bool written_field(std::size_t position) {
    const std::size_t in_record = position % sizeof(Vexling_set);
    return in_record == offsetof(Vexling_set, vexolution_code) ||
           in_record >= offsetof(Vexling_set, vexolution_aux);
}

enum class Evolution_variant { chaos, rank };

std::unique_ptr<Vexling_evolution> make(Evolution_variant variant, Vexling_set_model& model,
                                        Job_random& random) {
    if (variant == Evolution_variant::chaos) {
        return std::make_unique<Vexling_evolution_randomizer>(&model, random);
    }
    return std::make_unique<Vexling_evolution_restriction>(&model, random);
}

// Runs one variant over the table and checks what must hold for every record.
std::unique_ptr<Vexling_set_model> run(Evolution_variant variant, const Bytes& before,
                                       Job_random& random) {
    // On the heap, so the address given to the randomizer stays the same when the model is handed
    // to the test.
    auto loaded = std::make_unique<Vexling_set_model>();
    Vexling_set_model& model = *loaded;
    fixtures::load(model, before);
    // The randomizer is a temporary and is gone at the end of this statement; only its changes to
    // the model remain.
    make(variant, model, random)->randomize();
    const Bytes after = fixtures::bytes_of(model);
    for (std::size_t position : fixtures::changed_positions(before, after)) {
        // The field check below looks at the offset modulo the record size, so it could accept a
        // byte of the zero record. This bound rules that out.
        EXPECT_LT(position, model.count * sizeof(Vexling_set)) << position;
        EXPECT_TRUE(written_field(position)) << position;
    }
    for (uint32_t i = 0; i < model.count; ++i) {
        const Vexling_set& record = model.get_data()[i];
        EXPECT_EQ(Bytes(record.vexolution_aux, record.vexolution_aux + 5),
                  Bytes(expected_aux.begin(), expected_aux.end()))
            << "record " << i;
        // A code up to 7 is kept and a higher one is replaced by rand() % 8, so 7 stays 7 while 8
        // or 200 ends up between 0 and 7.
        EXPECT_LE(record.vexolution_code, 7) << "record " << i;
    }
    return loaded;
}

void expect_records(Vexling_set_model& model, const std::vector<Expected>& expected) {
    // Stops the loop from indexing past expected when the counts differ. A fatal failure leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(model.count, expected.size());
    for (uint32_t i = 0; i < model.count; ++i) {
        const Vexling_set& record = model.get_data()[i];
        EXPECT_EQ(Bytes(record.vexolutions, record.vexolutions + 5),
                  Bytes(expected[i].targets.begin(), expected[i].targets.end()))
            << "record " << i;
        EXPECT_EQ(record.vexolution_code, expected[i].code) << "record " << i;
    }
}

// Levels play no part in this variant, and a record may draw its own id: the second one has id 3
// and gets 5, 3, 3, 5, 5.
TEST(Vexling_evolution_randomizer, draws_every_target_from_the_distinct_ids) {
    // Id 3 appears twice but counts once: the pool is {3, 5, 9, 12}.
    const Bytes before = creature_table(
        {{0x05, 3, 7}, {0x03, 20, 8}, {0x09, 40, 200}, {0x03, 50, 0}, {0x0C, 10, 12}});
    Job_random random(seed);
    auto model = run(Evolution_variant::chaos, before, random);
    expect_records(*model, {{{12, 3, 3, 12, 12}, 7},
                            {{5, 3, 3, 5, 5}, 1},
                            {{9, 5, 12, 9, 9}, 0},
                            {{9, 12, 3, 3, 5}, 0},
                            {{5, 12, 9, 3, 12}, 7}});
    // Source A was reseeded and then called once per code above 7 (three times).
    EXPECT_EQ(random.source_a.rand(), 16613);
    // One engine, from the first nanosecond reading.
    EXPECT_EQ(random.clock.next_nanoseconds(), uint64_t{seed} * nanoseconds_per_second + 1);
}

// The levels sit on both sides of each bound: 15 and 16, 31 and 32, 47 and 48. The expected
// targets are decimal, so the first record, at level 0, draws from 0x10, 0x11 and 0x12 as 16, 17
// and 18. Only the codes 9 and 255 are redrawn, to 1 and 0.
TEST(Vexling_evolution_restriction, draws_from_the_next_rank_and_megas_from_rookies) {
    const Bytes before = creature_table({{0x01, 0, 9},
                                         {0x02, 15, 1},
                                         {0x10, 16, 2},
                                         {0x11, 31, 255},
                                         {0x12, 20, 3},
                                         {0x20, 32, 4},
                                         {0x21, 47, 5},
                                         {0x30, 48, 6},
                                         {0x31, 255, 7}});
    Job_random random(seed);
    auto model = run(Evolution_variant::rank, before, random);
    expect_records(*model, {{{18, 16, 16, 18, 18}, 1},
                            {{17, 16, 16, 16, 16}, 1},
                            {{33, 32, 33, 33, 33}, 2},
                            {{33, 32, 32, 32, 32}, 0},
                            {{33, 32, 33, 32, 32}, 3},
                            {{48, 49, 48, 49, 48}, 4},
                            {{48, 49, 49, 48, 48}, 5},
                            {{2, 1, 2, 2, 1}, 6},
                            {{1, 2, 1, 2, 2}, 7}});
}

TEST(Vexling_evolution_restriction, records_whose_pool_is_too_small_keep_targets_and_draw_nothing) {
    // The champions' pool (ultimates) is empty: they keep their targets, draw nothing from
    // the engine, but still get the code rule and the aux bytes. The rookie after them draws
    // exactly as if they were not there.
    const Bytes before =
        creature_table({{0x01, 0, 9}, {0x10, 16, 8}, {0x11, 16, 1}, {0x02, 3, 10}});
    Job_random random(seed);
    auto model = run(Evolution_variant::rank, before, random);
    expect_records(*model, {{{17, 16, 16, 17, 17}, 1},
                            {untouched_targets, 0},
                            {untouched_targets, 1},
                            {{16, 17, 16, 17, 17}, 7}});
    // Codes 9, 8 and 10 cost three calls, as many as in the chaos test, hence the same next
    // number. The skipped record with code 8 pays for its call too.
    EXPECT_EQ(random.source_a.rand(), 16613);
}

// Two distinct ids are the minimum because the second target must differ from the first; with one
// id the redraw could never end. In the last case the rookie's pool holds only 0x10 and the
// champion's holds nothing.
TEST(Vexling_evolution, pools_of_fewer_than_two_ids_still_seed_the_engine_once) {
    struct Case {
        const char* name;
        Evolution_variant variant;
        std::vector<Creature> creatures;
    };
    const std::vector<Case> cases = {
        {"empty table, chaos", Evolution_variant::chaos, {}},
        {"empty table, rank", Evolution_variant::rank, {}},
        {"one id, chaos", Evolution_variant::chaos, {{0x07, 3, 9}}},
        {"one id twice, chaos", Evolution_variant::chaos, {{0x07, 3, 5}, {0x07, 60, 6}}},
        {"one champion, rank", Evolution_variant::rank, {{0x01, 3, 5}, {0x10, 16, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = creature_table(c.creatures);
        Job_random random(seed);
        auto model = run(c.variant, before, random);
        for (uint32_t i = 0; i < model->count; ++i) {
            const Vexling_set& record = model->get_data()[i];
            EXPECT_EQ(Bytes(record.vexolutions, record.vexolutions + 5),
                      Bytes(untouched_targets.begin(), untouched_targets.end()));
        }
        // For the empty tables this is the main check: the reading is taken even though nothing
        // will be drawn.
        EXPECT_EQ(random.clock.next_nanoseconds(), uint64_t{seed} * nanoseconds_per_second + 1);
    }
}

TEST(Vexling_evolution_randomizer, a_code_above_seven_costs_one_rand_call) {
    Job_random random(seed);
    auto model = run(Evolution_variant::chaos, creature_table({{0x07, 3, 9}}), random);
    // Replays the expected calls on a separate source: its first number gives the code, and its
    // second must match the job's next one, which fails if the randomizer made more or fewer
    // calls.
    Source_a reference;
    reference.srand(seed);
    EXPECT_EQ(model->get_data()[0].vexolution_code, reference.rand() % 8);
    EXPECT_EQ(random.source_a.rand(), reference.rand());
}

TEST(Vexling_evolution, second_target_always_differs_from_the_first) {
    // Two ids: the second pick is redrawn until it differs; the rest come from the pool.
    const Bytes before = creature_table({{0x21, 3, 0}, {0x22, 3, 0}, {0x21, 60, 0}});
    // Without the redraw, two picks from two ids would match about half the time, so this many
    // seeds would expose it.
    for (uint32_t s = 0; s < 200; ++s) {
        Job_random random(s);
        auto model = run(Evolution_variant::chaos, before, random);
        for (uint32_t i = 0; i < model->count; ++i) {
            const uint8_t* targets = model->get_data()[i].vexolutions;
            EXPECT_NE(targets[0], targets[1]) << "seed " << s;
            for (int k = 0; k < 5; ++k) {
                EXPECT_TRUE(targets[k] == 0x21 || targets[k] == 0x22);
            }
        }
    }
}

TEST(Vexling_evolution, same_seed_gives_the_same_bytes) {
    const Bytes before = creature_table({{0x05, 3, 70},
                                         {0x06, 20, 8},
                                         {0x07, 40, 2},
                                         {0x08, 50, 0},
                                         {0x09, 10, 12},
                                         {0x0A, 30, 9}});
    for (Evolution_variant variant : {Evolution_variant::chaos, Evolution_variant::rank}) {
        // Each run advances its Job_random, so the second run needs a fresh one to start from the
        // same state.
        Job_random first_random(seed);
        Job_random second_random(seed);
        auto first = run(variant, before, first_random);
        auto second = run(variant, before, second_random);
        EXPECT_EQ(fixtures::bytes_of(*first), fixtures::bytes_of(*second));
        // Guards against a randomizer that does nothing, which would pass the comparison above.
        EXPECT_NE(fixtures::bytes_of(*first), before);
    }
}

TEST(Vexling_evolution, arbitrary_bytes_stay_inside_the_table) {
    for (std::size_t size : fixtures::arbitrary_sizes) {
        for (uint32_t s = 0; s < 4; ++s) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(s));
            const Bytes before = fixtures::arbitrary_bytes(s * 7919 + size, size);
            for (Evolution_variant variant : {Evolution_variant::chaos, Evolution_variant::rank}) {
                Job_random random(s);
                // The result is dropped because the checks inside run are the whole test; no exact
                // values are listed for arbitrary input.
                run(variant, before, random);
            }
        }
    }
}

}  // namespace
