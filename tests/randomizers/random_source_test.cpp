/*
 * Pins the number sequences behind the randomizers, so that a given seed reproduces the same
 * output. Source_a is a generator restarted by srand; Minstd_engine steps a multiplicative
 * generator modulo 2147483647 and scales its values into ranges; Job_random holds a Source_a and
 * makes engines from successive nanosecond readings derived from its seed. The expected values are
 * literals, so a change in the number or order of steps fails here.
 */
#include "randomizers/random_source.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace {

TEST(Source_a, restarts_the_windows_sequence) {
    Source_a source;
    source.srand(1);
    const std::vector<int> expected{41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(source.rand(), value);
    }
    source.srand(1);
    EXPECT_EQ(source.rand(), 41);
}

TEST(Job_random, reseed_uses_the_seed_as_the_time) {
    Job_random random(1);
    // Moves the source on first, so that the 41 after reseed has to come from a restart.
    random.source_a.rand();
    random.reseed();
    EXPECT_EQ(random.source_a.rand(), 41);
    random.reseed();
    EXPECT_EQ(random.source_a.rand(), 41);
}

TEST(Job_random, engines_take_successive_nanosecond_readings) {
    // 5 * 10^9 = 0x1'2A05'F200: the engine keeps the low 32 bits, 705032704.
    Job_random random(5);
    EXPECT_EQ(random.make_engine().state(), 705032704u);
    EXPECT_EQ(random.make_engine().state(), 705032705u);
    // Reseeding restarts source A but not the readings, so the third engine again starts one
    // higher.
    random.reseed();
    EXPECT_EQ(random.make_engine().state(), 705032706u);
}

TEST(Minstd_engine, steps_from_state_one) {
    Minstd_engine engine(1);
    // A step is state * 16807 mod 2147483647; the second value is 16807 * 16807 = 282475249, still
    // below the modulus.
    const std::vector<uint32_t> expected{16807,      282475249, 1622650073, 984943658,
                                         1144108930, 470211272, 101027544,  1457850878};
    for (uint32_t value : expected) {
        EXPECT_EQ(engine.step(), value);
    }
}

TEST(Minstd_engine, ten_thousandth_step_from_state_one) {
    // The value the C++ standard gives for minstd_rand0.
    Minstd_engine engine(1);
    for (int i = 1; i < 10000; ++i) {
        engine.step();
    }
    EXPECT_EQ(engine.step(), 1043618065u);
}

TEST(Minstd_engine, seeds_from_the_low_bits_modulo_the_modulus) {
    // Two reductions apply: the low 32 bits, then the remainder by 2147483647. 4294967294 is twice
    // the modulus and leaves 0, which is replaced by 1 because a multiplicative generator at 0
    // would stay there.
    const std::map<uint64_t, uint32_t> cases{
        {0, 1},
        {1, 1},
        {5, 5},
        {2147483646, 2147483646},
        {2147483647, 1},
        {2147483648, 1},
        {4294967294, 1},
        {4294967295, 1},
        {(uint64_t{1} << 32) + 5, 5},
        {uint64_t{7} << 40, 1},
    };
    for (const auto& [reading, state] : cases) {
        EXPECT_EQ(Minstd_engine(reading).state(), state) << reading;
    }
}

struct Draw_case {
    uint64_t seed;
    int32_t a;
    int32_t b;
    std::vector<int32_t> draws;
    // Tells how many steps the draws took, rejected ones included.
    uint32_t final_state;
};

TEST(Minstd_engine, draws_scale_and_reject) {
    // With count = b - a + 1 and scaling = 2147483645 / count, a draw takes r = step - 1 and
    // returns a + r / scaling; an r at or above count * scaling is drawn again. For 0 to 9,
    // 1622650072 / 214748364 gives 7. For a single value the scaling is 2147483645, so r =
    // 2147483645 is the one value rejected.
    const std::vector<Draw_case> cases{
        // scaling 214748364: 16806, 282475248, 1622650072, 984943657 -> 0, 1, 7, 4
        {1, 0, 9, {0, 1, 7, 4}, 984943658},
        {1, -5, 5, {-5, -4, 3, 0}, 984943658},
        // scaling 1, past 1073741823: the step 1622650073 is rejected.
        {1, 0, 1073741822, {16806, 282475248, 984943657}, 984943658},
        // 739806647 steps to 2147483646, whose r = 2147483645 is never accepted.
        {739806647, 0, 0, {0}, 2147466840},
        {1, 0, 0, {0, 0}, 282475249},
        // The full engine range takes one step, no rejection.
        {739806647, 0, 2147483645, {2147483645}, 2147483646},
        {1, -2147483647 - 1, -3, {-2147483647 - 1 + 16806}, 16807},
    };
    for (const Draw_case& c : cases) {
        Minstd_engine engine(c.seed);
        for (int32_t expected : c.draws) {
            EXPECT_EQ(engine.draw(c.a, c.b), expected) << c.a << ".." << c.b;
        }
        EXPECT_EQ(engine.state(), c.final_state) << c.a << ".." << c.b;
    }
}

TEST(Minstd_engine, draws_stay_inside_their_bounds) {
    Minstd_engine engine(20240611);
    std::map<int32_t, int> seen;
    for (int i = 0; i < 7000; ++i) {
        const int32_t value = engine.draw(-3, 3);
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 3);
        ++seen[value];
    }
    // Seven distinct values between -3 and 3 mean that both ends can be drawn.
    EXPECT_EQ(seen.size(), 7u);
}

TEST(Minstd_engine, refuses_empty_or_too_wide_ranges) {
    Minstd_engine engine(1);
    EXPECT_THROW(engine.draw(1, 0), std::invalid_argument);
    // 0 to 2147483646 has 2147483647 values, one more than a step can produce. The range is
    // checked before stepping, hence the unchanged state below.
    EXPECT_THROW(engine.draw(0, 2147483646), std::invalid_argument);
    EXPECT_EQ(engine.state(), 1u);
}

TEST(Minstd_engine, same_reading_same_draws) {
    Minstd_engine first(123456789);
    Minstd_engine second(123456789);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(first.draw(0, 999), second.draw(0, 999));
    }
}

}  // namespace
