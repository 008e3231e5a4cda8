// Settings codes of option sets: every combination reads back, and codes of other versions or
// shapes are refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/option_code.h"
#include "jobs/option_table.h"
#include "jobs/settings_code.h"

namespace {

// Turns option sets into settings codes and back, and checks that nothing the job uses is lost on
// the way. Round trips run over combined values and over the rows of the option table, while two
// literal codes pin the version 1 layout itself. same_game decides what counts as equal: the
// multiplier is compared only while it is switched on, since its number has no effect otherwise.
// Texts with another version, another payload length or no payload must throw with a message that
// quotes them.
bool same_game(const Option_set& a, const Option_set& b) {
    return a.models == b.models && a.moves == b.moves && a.creatures == b.creatures &&
           a.innate == b.innate && a.evolutions == b.evolutions && a.uncatchable == b.uncatchable &&
           a.safety == b.safety && a.multiplier_enabled == b.multiplier_enabled &&
           (!a.multiplier_enabled || a.multiplier == b.multiplier) &&
           a.tech_effects == b.tech_effects && a.domain_music == b.domain_music && a.seed == b.seed;
}

// Every value of every option, unchecked radio groups included, with the edge multipliers and
// seeds.
TEST(Option_code, every_combination_round_trips) {
    // nullopt stands for the multiplier switched off. 65537 is 2^16 + 1, so a field of only 16
    // bits would bring it back as 1, and 2147483647 is the largest signed 32-bit value.
    const std::vector<std::optional<uint32_t>> multipliers = {std::nullopt, 0u, 1u, 65537u,
                                                              2147483647u};
    const std::vector<uint32_t> seeds = {0u, 4294967295u};
    std::size_t combinations = 0;
    // Each bound is the number of enumerators of its option, as the counter is cast straight to
    // the enum. A new enumerator is not covered until its bound and the product below are raised.
    for (int models = 0; models < 5; ++models)
        for (int moves = 0; moves < 3; ++moves)
            for (int creatures = 0; creatures < 3; ++creatures)
                for (int innate = 0; innate < 4; ++innate)
                    for (int evolutions = 0; evolutions < 4; ++evolutions)
                        for (int safety = 0; safety < 3; ++safety)
                            for (int flags = 0; flags < 8; ++flags)
                                for (const auto& multiplier : multipliers)
                                    for (const uint32_t seed : seeds) {
                                        Option_set options;
                                        options.models = static_cast<Model_choice>(models);
                                        options.moves = static_cast<Move_choice>(moves);
                                        options.creatures = static_cast<Creature_choice>(creatures);
                                        options.innate = static_cast<Innate_choice>(innate);
                                        options.evolutions =
                                            static_cast<Evolution_choice>(evolutions);
                                        options.safety = static_cast<Safety_choice>(safety);
                                        // The three flags share one counter: 5 is binary 101 and
                                        // switches on uncatchable and domain_music but not
                                        // tech_effects.
                                        options.uncatchable = flags & 1;
                                        options.tech_effects = flags & 2;
                                        options.domain_music = flags & 4;
                                        options.multiplier_enabled = multiplier.has_value();
                                        options.multiplier = multiplier ? *multiplier : 1.0;
                                        options.seed = seed;
                                        const std::string code = option_code(options, seed);
                                        // ASSERT stops at the first bad code, which keeps one
                                        // broken field from printing a failure for each of the
                                        // many combinations.
                                        ASSERT_LE(code.size(), settings_code::max_length);
                                        const Option_set read = options_from_code(code);
                                        ASSERT_TRUE(same_game(read, options)) << code;
                                        ++combinations;
                                    }
    // The product is 172800. It shows that the loops really ran over the full grid.
    EXPECT_EQ(combinations, 5u * 3 * 3 * 4 * 4 * 3 * 8 * 5 * 2);
}

// The code holds a whole number, so 2.9 loses its fraction and reads back as 2.0. A negative
// multiplier is refused when the code is made.
TEST(Option_code, spin_value_counts_as_the_job_uses_it) {
    Option_set options;
    options.multiplier_enabled = true;
    options.multiplier = 2.9;
    const Option_set read = options_from_code(option_code(options, 7));
    EXPECT_TRUE(read.multiplier_enabled);
    EXPECT_EQ(read.multiplier, 2.0);
    options.multiplier = -1.0;
    EXPECT_THROW(option_code(options, 7), std::invalid_argument);
}

// The seed argument goes into the code, here 6, and options.seed, here 5, does not. A caller whose
// options hold no seed can thus pass the one it really used.
TEST(Option_code, options_seed_is_not_read) {
    Option_set options;
    options.seed = 5;
    EXPECT_EQ(options_from_code(option_code(options, 6)).seed, 6u);
}

TEST(Option_code, refuses_codes_of_later_versions_and_other_shapes) {
    const std::string code = option_code(Option_set{}, 42);
    const auto read = read_code_text(code);
    // Must stop the test on failure, because read is dereferenced next.
    ASSERT_TRUE(read);
    // The same payload under a version this release does not know.
    const std::string later = write_code_text(2, read->bytes);
    // A code of other fields (one byte fewer) under version 1.
    auto shorter = read->bytes;
    // The text is written anew from the shortened payload, not cut from the finished code, so the
    // refusal has to come from the payload's length.
    shorter.pop_back();
    const std::string other_shape = write_code_text(1, shorter);
    for (const std::string& text : {later, other_shape, std::string("KRV1-")}) {
        // Written out instead of EXPECT_THROW because the message is checked too. ADD_FAILURE is
        // reached only if the text was accepted.
        try {
            options_from_code(text);
            ADD_FAILURE() << text;
        } catch (const Settings_code_error& error) {
            EXPECT_EQ(std::string(error.what()), "Not a valid settings code: " + text);
        }
    }
}

// Every row of the option table reaches the code and comes back: a row added to the table
// without a place in the code fails here.
TEST(Option_code, every_option_of_the_table_round_trips) {
    for (const Option_row& row : option_table()) {
        std::vector<uint64_t> values;
        if (row.kind == Option_kind::whole) {
            values = {0, 1, 65537, 2147483647};
        } else if (row.kind == Option_kind::seed) {
            // Value 0, meaning no seed, cannot be tried: the code would be made with the
            // substitute seed 7 below and read back as value 8.
            values = {1, 4294967296u};  // seeds 0 and 4294967295; a code always holds one
        } else {
            for (uint64_t v = 0; v < row.value_count; ++v) {
                values.push_back(v);
            }
        }
        for (const uint64_t value : values) {
            Option_set options;
            row.set(options, value);
            // row.enables is the index of a row that has to be on for this one to count. Without
            // switching it on, the value need not survive the code.
            if (row.enables != no_row) {
                option_table()[row.enables].set(options, 1);
            }
            const uint32_t seed = options.seed.value_or(7);
            const Option_set read = options_from_code(option_code(options, seed));
            EXPECT_EQ(row.get(read), value) << row.field << " " << value;
        }
    }
}

// The version 1 layout is frozen: these codes must read the same way in every later release.
TEST(Option_code, version_one_codes_keep_their_meaning) {
    Option_set defaults;
    EXPECT_EQ(option_code(defaults, 42), "KRV1-9JG000-000000-001AGC");

    // Every field differs from its default here, so a field that is dropped or moved changes the
    // code.
    Option_set everything;
    everything.models = Model_choice::chaos;
    everything.moves = Move_choice::rank;
    everything.creatures = Creature_choice::any;
    everything.innate = Innate_choice::chaos;
    everything.evolutions = Evolution_choice::rank;
    everything.uncatchable = true;
    everything.safety = Safety_choice::alternative;
    everything.multiplier_enabled = true;
    everything.multiplier = 65537;
    everything.tech_effects = true;
    everything.domain_music = true;
    everything.seed = 4294967295u;
    EXPECT_EQ(option_code(everything, 4294967295u), "KRV1-JFBG00-800BZZ-ZZZZS1");
    // Reading the literal matters as well: if writer and reader changed together, the round trips
    // would still pass, but codes already handed out would change their meaning.
    EXPECT_TRUE(same_game(options_from_code("KRV1-JFBG00-800BZZ-ZZZZS1"), everything));
}

}  // namespace
