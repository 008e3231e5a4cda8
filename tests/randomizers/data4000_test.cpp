/*
 * Checks how Data4000_random_randomizer rewrites the music bytes of a domain table and leaves the
 * other bytes alone. A case builds a file image from a list of tracks, loads it into a Data4000
 * model, runs the randomizer with a Job_random of fixed seed and compares the outcome with fixed
 * values. The randomizer gets its engine from the Job_random, which hands out successive clock
 * readings, so engines made before the call shift what it draws. Record 28 is a special case: it
 * ends up with track 23 whatever was picked for it.
 */
#include "randomizers/data4000_randomizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "support/randomizer_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::domain;

constexpr size_t music_offset = 2;
// Derived from the layout: with 20-byte records starting at 792, record 28 begins at 792 + 28 * 20
// = 1352 and its music byte is at 1352 + 2 = 1354. It has to be worked out again if the size of
// the head or of a record changes.
constexpr size_t forced_position = 1354;

std::vector<Domain_set> domains(const std::vector<uint8_t>& tracks) {
    std::vector<Domain_set> records;
    for (uint8_t track : tracks) {
        records.push_back(domain(track));
    }
    return records;
}

std::vector<uint8_t> music_of(Data4000& model) {
    std::vector<uint8_t> tracks;
    for (uint32_t i = 0; i < model.count; ++i) {
        tracks.push_back(model.get_data()[i].music);
    }
    return tracks;
}

// The music byte of one of the first count domain records.
std::function<bool(size_t)> music_bytes_of(size_t count) {
    return [count](size_t position) {
        // The lower bound comes first because the subtraction is unsigned: a position in the head
        // would wrap to a huge number and its remainder would mean nothing. Position 1354 passes,
        // as (1354 - 792) % 20 = 2.
        return position >= Data4000::records_offset &&
               position < Data4000::records_offset + count * sizeof(Domain_set) &&
               (position - Data4000::records_offset) % sizeof(Domain_set) == music_offset;
    };
}

// Thirty records are enough to include record 28. Track 3 fills twelve of them, the tracks 8, 17
// and 40 six each.
std::vector<uint8_t> thirty_tracks() {
    std::vector<uint8_t> tracks;
    for (int round = 0; round < 3; ++round) {
        for (uint8_t track : {40, 3, 17, 8, 3, 3, 40, 17, 3, 8}) {
            tracks.push_back(track);
        }
    }
    return tracks;
}

TEST(Data4000_random_randomizer, picks_with_the_engine_and_forces_domain28) {
    Data4000 model;
    const Bytes before = fixtures::data4000_bytes(domains(thirty_tracks()));
    fixtures::load(model, before);
    ASSERT_EQ(model.count, 30u);
    // Seed 0: the first nanosecond reading is 0, so the engine starts at 1 and steps 16807,
    // 282475249, 1622650073, 984943658, 1144108930, 470211272, 101027544, 1457850878, ...
    // Pool {3, 8, 17, 40}: scaling 536870911, so the picks are 0, 0, 3, 1, 2, 0, 0, 2, ...
    Job_random random(0);
    Data4000_random_randomizer(&model, random).randomize();

    // The first picks 0, 0, 3, 1, 2 index the sorted pool and give 3, 3, 40, 8, 17. Record 28, the
    // last but one, holds 23 in place of its pick.
    const std::vector<uint8_t> expected{3,  3,  40, 8, 17, 3, 3,  17, 17, 40, 8,  17, 40, 3,  3,
                                        17, 17, 3,  8, 3,  8, 17, 17, 40, 40, 17, 3,  17, 23, 17};
    EXPECT_EQ(music_of(model), expected);
    EXPECT_EQ(model.buffer[forced_position], 23);
    EXPECT_EQ(fixtures::changed_outside(before, fixtures::bytes_of(model), music_bytes_of(30)),
              std::vector<size_t>{});
}

TEST(Data4000_random_randomizer, domain28_is_forced_only_inside_the_table) {
    struct Case {
        size_t records;
        bool forced;
    };
    // Records count from 0, so 28 records end at record 27 and leave nothing to force, while 29 is
    // the smallest count that includes record 28.
    for (const Case c : {Case{28, false}, Case{29, true}, Case{20, false}, Case{1, false}}) {
        Bytes before = fixtures::data4000_bytes(domains(std::vector<uint8_t>(c.records, 7)));
        // Bytes after the terminating record, past the place record 28 would have.
        const size_t end = before.size();
        before.resize(1500, 0x66);
        for (size_t i = end; i < before.size(); ++i) {
            // The filler runs from 0x40 to 0x71 and so never equals 23 (0x17); a forced write
            // landing in it would show.
            before[i] = static_cast<uint8_t>(0x40 + i % 50);
        }
        Data4000 model;
        fixtures::load(model, before);
        ASSERT_EQ(model.count, c.records);
        Job_random random(77);
        Data4000_random_randomizer(&model, random).randomize();
        const Bytes after = fixtures::bytes_of(model);
        // One track only: every pick gives 7.
        EXPECT_EQ(after[forced_position], c.forced ? 23 : before[forced_position]) << c.records;
        EXPECT_EQ(fixtures::changed_outside(
                      before, after, [](size_t position) { return position == forced_position; }),
                  std::vector<size_t>{})
            << c.records;
    }
}

TEST(Data4000_random_randomizer, empty_table_still_seeds_its_engine) {
    const std::vector<Bytes> files{
        fixtures::data4000_bytes({}),
        Bytes(811, 0x12),  // shorter than the head and one record
        Bytes{},
    };
    for (const Bytes& before : files) {
        Data4000 model;
        fixtures::load(model, before);
        ASSERT_EQ(model.count, 0u);
        // 5 * 10^9 has low 32 bits 705032704; the domain randomizer takes reading 0.
        Job_random random(5);
        Data4000_random_randomizer(&model, random).randomize();
        EXPECT_EQ(fixtures::bytes_of(model), before);
        // The next reading is one above the first, which shows that the randomizer took exactly
        // one although it had no record to change.
        EXPECT_EQ(random.make_engine().state(), 705032705u);
    }
}

TEST(Data4000_random_randomizer, takes_the_next_clock_reading) {
    // Seed 0, reading 2: the engine starts at 2 and steps 33614, 564950498, ...
    // Pool {1, 2}: scaling 1073741822, picks 0, 0 -> tracks 1, 1.
    Data4000 model;
    fixtures::load(model, fixtures::data4000_bytes(domains({2, 1})));
    Job_random random(0);
    // These two calls use up readings 0 and 1 and leave reading 2 for the randomizer.
    random.make_engine();
    random.make_engine();
    Data4000_random_randomizer(&model, random).randomize();
    EXPECT_EQ(music_of(model), (std::vector<uint8_t>{1, 1}));
}

TEST(Data4000_random_randomizer, every_track_as_likely_whatever_its_use) {
    // Track 1 stands in 1999 records and track 2 in one, yet the pool holds each once, so the two
    // split the picks about evenly. Picking by use would give about one 2 in 2000.
    std::vector<uint8_t> tracks(1999, 1);
    tracks.push_back(2);
    Data4000 model;
    fixtures::load(model, fixtures::data4000_bytes(domains(tracks)));
    Job_random random(0);
    random.make_engine();
    random.make_engine();
    random.make_engine();
    Data4000_random_randomizer(&model, random).randomize();
    std::vector<uint8_t> after = music_of(model);
    EXPECT_EQ(after[28], 23);
    // Record 28 holds neither pool track, so it is taken out before counting. Its pick was drawn
    // all the same: the 1033 ones left here and that one make the 1034 below.
    after.erase(after.begin() + 28);
    const auto ones = std::count(after.begin(), after.end(), 1);
    const auto twos = std::count(after.begin(), after.end(), 2);
    EXPECT_EQ(ones + twos, 1999);
    // Seed 0, reading 3 (engine state 3): 1034 picks of track 1 with domain 28's.
    EXPECT_EQ(twos, 966);
}

TEST(Data4000_random_randomizer, same_seed_gives_the_same_bytes) {
    std::vector<Bytes> results;
    for (int run = 0; run < 2; ++run) {
        Data4000 model;
        fixtures::load(model, fixtures::data4000_bytes(domains(thirty_tracks())));
        Job_random random(1700000000);
        Data4000_random_randomizer(&model, random).randomize();
        results.push_back(fixtures::bytes_of(model));
    }
    EXPECT_EQ(results[0], results[1]);
    // The input has no track 23; it is in the set because of record 28.
    const std::set<uint8_t> used{3, 8, 17, 40, 23};
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(used.count(results[0][Data4000::records_offset + 20 * i + music_offset]), 1u);
    }
}

}  // namespace
