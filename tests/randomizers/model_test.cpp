/*
 * Checks the three ways of giving ordinary encounters new models, and the reading of the range
 * list that one of them uses. A table is loaded from bytes, a variant draws from source A of a
 * seeded Job_random, and the resulting models are compared with values that follow from the known
 * sequence. Model_randomizer and Model_maintain_type build their pool from the table itself, while
 * Model_chaos takes its pool from the ranges in a configuration file. Fixed encounters keep their
 * models and use no draw, so one draw more or less shifts what the following records get.
 */
#include "randomizers/model.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/randomizer_fixtures.h"
#include "support/test_image.h"

namespace {

using fixtures::Bytes;
using fixtures::encounter;
using fixtures::ordinary_kind;

// Source A after srand(1): 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, ...
constexpr uint32_t seed_one = 1;

// Records 1 and 4 are fixed encounters; the ordinary ones show 10 (type 1), 20 (type 2), 30
// (type 1), so the pool of the first two variants is 10/1, 20/2, 30/1.
std::vector<Enemy_set> mixed_encounters() {
    // Models 10 and 20 occur twice, yet each enters the pool once; 99 and 98 belong to the fixed
    // encounters and stay out of it.
    return {
        encounter(ordinary_kind, 10, 1, {1, 2, 3}), encounter(0x37, 99, 1, {4, 0, 0}),
        encounter(ordinary_kind, 20, 2, {5, 6, 0}), encounter(ordinary_kind, 10, 1, {0, 0, 0}),
        encounter(0x1A, 98, 2, {7, 7, 7}),          encounter(ordinary_kind, 30, 1, {8, 0, 9}),
        encounter(ordinary_kind, 20, 2, {1, 1, 1}),
    };
}

std::vector<uint16_t> models_of(Enemy_set_model& model) {
    std::vector<uint16_t> models;
    for (uint32_t i = 0; i < model.count; ++i) {
        models.push_back(model.get_data()[i].model);
    }
    return models;
}

// Only the two model bytes of a record may change.
bool is_model_byte(size_t position) {
    const size_t in_record = position % sizeof(Enemy_set);
    // The model is a 16-bit field at bytes 2 and 3. The bound of seven matches the number of
    // records in mixed_encounters and keeps the terminating record out.
    return position < 7 * sizeof(Enemy_set) && (in_record == 2 || in_record == 3);
}

enum class Model_variant { random, maintain_type, chaos };

// The configuration is passed on for chaos only, which lets callers leave it out for the other
// two. The result works on the caller's table through the pointer, so the changes are read from
// there.
std::unique_ptr<Model> make_model(Model_variant variant, Enemy_set_model* table, Job_random& random,
                                  const std::filesystem::path& config = {}) {
    switch (variant) {
        case Model_variant::random:
            return std::make_unique<Model_randomizer>(table, random);
        case Model_variant::maintain_type:
            return std::make_unique<Model_maintain_type>(table, random);
        case Model_variant::chaos:
            return std::make_unique<Model_chaos>(table, random, config);
    }
    // Reached only by a value outside the enumerators, since the switch returns for all three.
    return nullptr;
}

// One row of the parameterized suite. The name becomes part of the test name, so it must be unique
// and may hold only letters, digits and underscores.
struct Model_case {
    const char* name;
    Model_variant variant;
    std::string config;
    std::vector<uint16_t> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// bytes of the struct.
void PrintTo(const Model_case& c, std::ostream* out) {
    *out << c.name;
}

class Model_variants : public testing::TestWithParam<Model_case> {};

TEST_P(Model_variants, draw_exactly_as_the_recurrence_gives) {
    const Model_case& c = GetParam();
    krv_test::Temp_folder folder("krv_model");
    // Written for all variants; in the rows of the first two it is an empty file that make_model
    // ignores.
    const auto config = folder.write_text("chaos_model.config", c.config);
    Enemy_set_model table;
    const Bytes before = fixtures::table(mixed_encounters());
    fixtures::load(table, before);
    Job_random random(seed_one);

    // The temporary object lives to the end of this statement; its results stay in the table.
    make_model(c.variant, &table, random, config)->randomize();

    EXPECT_EQ(models_of(table), c.expected);
    EXPECT_EQ(fixtures::changed_outside(before, fixtures::bytes_of(table), is_model_byte),
              std::vector<size_t>{});
}

// Five of the seven records are ordinary, so each expected list has five drawn models, with 99 and
// 98 unchanged at places 1 and 4. In the first row 41 mod 3 = 2 picks 30. The chaos pool keeps the
// second 11 that comes from its own line, which doubles that model's share. A 16-bit counter
// testing for <= 65535 would wrap to 0 and never stop, which is what the ranges ending there look
// for.
INSTANTIATE_TEST_SUITE_P(
    Models, Model_variants,
    testing::Values(
        // 41, 18467, 6334, 26500, 19169 mod 3 = 2, 2, 1, 1, 2.
        Model_case{"random", Model_variant::random, "", {30, 99, 30, 20, 98, 20, 30}},
        // type 1: 2 -> 30; type 2: 2 (30/1) again, 1 -> 20; type 1: 1 (20/2) again, 2 -> 30;
        // type 1: 1 again, 0 -> 10; type 2: 0 again, 0 again, 1 -> 20.
        Model_case{"maintain_type", Model_variant::maintain_type, "", {30, 99, 20, 30, 98, 10, 20}},
        // Pool 10, 11, 12, 11: 41, 18467, 6334, 26500, 19169 mod 4 = 1, 3, 2, 0, 1.
        Model_case{"chaos", Model_variant::chaos, "10-12\n11\n", {11, 99, 11, 12, 98, 10, 11}},
        // A range ending at 65535 ends there: mod 6 = 5, 5, 4, 4, 5.
        Model_case{"chaos_top",
                   Model_variant::chaos,
                   "65530-65535",
                   {65535, 99, 65535, 65534, 98, 65534, 65535}},
        // 65536 entries: the draw is the raw value itself, so positions past 32767 never come.
        Model_case{"chaos_whole_range",
                   Model_variant::chaos,
                   "0-65535",
                   {41, 99, 18467, 6334, 98, 26500, 19169}}),
    [](const testing::TestParamInfo<Model_case>& info) { return info.param.name; });

TEST(Model_variants, same_seed_gives_the_same_bytes) {
    krv_test::Temp_folder folder("krv_model_twice");
    const auto config = folder.write_text("chaos_model.config", "5-40\n100-120\n");
    for (Model_variant variant :
         {Model_variant::random, Model_variant::maintain_type, Model_variant::chaos}) {
        std::vector<Bytes> results;
        for (int run = 0; run < 2; ++run) {
            // Table and Job_random are made anew for each run, as both carry state that the first
            // run changes.
            Enemy_set_model table;
            fixtures::load(table, fixtures::table(mixed_encounters()));
            Job_random random(1700000000);
            make_model(variant, &table, random, config)->randomize();
            results.push_back(fixtures::bytes_of(table));
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

TEST(Model_variants, one_model_everywhere_stays) {
    // The pool from the ordinary records is model 7 alone, so a draw gives back the same model;
    // model 8 sits in a fixed encounter. Chaos is left out because its pool does not come from the
    // table.
    const std::vector<Enemy_set> records{encounter(ordinary_kind, 7, 1, {1, 0, 0}),
                                         encounter(ordinary_kind, 7, 1, {2, 0, 0}),
                                         encounter(0x37, 8, 2, {3, 0, 0})};
    for (Model_variant variant : {Model_variant::random, Model_variant::maintain_type}) {
        Enemy_set_model table;
        const Bytes before = fixtures::table(records);
        fixtures::load(table, before);
        Job_random random(seed_one);
        make_model(variant, &table, random)->randomize();
        EXPECT_EQ(fixtures::bytes_of(table), before);
    }
}

TEST(Model_variants, empty_table_changes_nothing) {
    krv_test::Temp_folder folder("krv_model_empty");
    const auto config = folder.write_text("chaos_model.config", "1-5\n");
    // Record 0 has active 0: no records, whatever follows.
    Bytes bytes = fixtures::table(mixed_encounters());
    bytes[0] = 0;
    for (Model_variant variant :
         {Model_variant::random, Model_variant::maintain_type, Model_variant::chaos}) {
        Enemy_set_model table;
        fixtures::load(table, bytes);
        ASSERT_EQ(table.count, 0u);
        Job_random random(seed_one);
        make_model(variant, &table, random, config)->randomize();
        EXPECT_EQ(fixtures::bytes_of(table), bytes);
    }
}

TEST(Model_maintain_type, type_never_in_the_pool_keeps_its_model_without_a_draw) {
    // Model 10 is first seen with type 1, so type 5 is in no pool entry.
    Enemy_set_model table;
    // Redrawing until the type matches could not end for type 5, so such a record has to be
    // recognised before its first draw.
    fixtures::load(
        table, fixtures::table(std::vector<Enemy_set>{encounter(ordinary_kind, 10, 1, {1, 0, 0}),
                                                      encounter(ordinary_kind, 10, 5, {1, 0, 0}),
                                                      encounter(ordinary_kind, 20, 2, {1, 0, 0})}));
    Job_random random(seed_one);
    Model_maintain_type(&table, random).randomize();
    // Pool 10/1, 20/2. Record 0: 41, 18467 odd (20/2), 6334 even -> 10. Record 1: no draw.
    // Record 2: 26500 even (10/1), 19169 odd -> 20.
    EXPECT_EQ(models_of(table), (std::vector<uint16_t>{10, 10, 20}));
    EXPECT_EQ(table.get_data()[1].model_type, 5);
}

TEST(Model_chaos, empty_pool_or_missing_config_keeps_the_models) {
    krv_test::Temp_folder folder("krv_chaos_empty");
    // Four ways to an empty pool: ranges whose end lies below their start, a file without lines,
    // no file, and lines of blanks only. A draw is a remainder by the pool size, which would
    // divide by zero here, so the models have to stay without one.
    const std::vector<std::filesystem::path> configs{
        folder.write_text("all_empty.config", "20-10\n9-3\n"),
        folder.write_text("no_lines.config", ""),
        folder.path() / "missing.config",
        folder.write_text("blank_lines.config", "\n  \t\n\r\n"),
    };
    for (const auto& config : configs) {
        Enemy_set_model table;
        const Bytes before = fixtures::table(mixed_encounters());
        fixtures::load(table, before);
        Job_random random(seed_one);
        Model_chaos(&table, random, config).randomize();
        EXPECT_EQ(fixtures::bytes_of(table), before) << config;
    }
}

TEST(Model_chaos, a_folder_as_the_configuration_is_no_regular_file) {
    krv_test::Temp_folder folder("krv_chaos_folder");
    Enemy_set_model table;
    fixtures::load(table, fixtures::table(mixed_encounters()));
    Job_random random(seed_one);
    // A missing file counts as an empty list, but a path that exists and is a folder raises an
    // error naming it.
    EXPECT_EQ(krv_test::error_of([&] { Model_chaos(&table, random, folder.path()).randomize(); }),
              "The file: \"" + folder.path().string() + "\" is not a regular file.");
}

TEST(Model_chaos, bad_line_stops_before_any_change) {
    krv_test::Temp_folder folder("krv_chaos_bad");
    // Blank lines are skipped; the message names the line as the editor shows it.
    struct Bad_case {
        std::string text;
        int number;        // of the bad line, counting every line from 1
        std::string line;  // as the message quotes it
    };
    const std::vector<Bad_case> cases{
        {"1-5\nabc\n", 2, "abc"},
        {"1-5\n\n7\nx\n", 4, "x"},
        {"-4\n", 1, "-4"},
        {"3-\n", 1, "3-"},
        {"3-x\r\n", 1, "3-x"},
        {"1-99999999999\n", 1, "1-99999999999"},
        {"\n\n2147483648\n", 3, "2147483648"},
        {"-2147483649-3\n", 1, "-2147483649-3"},
    };
    for (const Bad_case& c : cases) {
        const auto config = folder.write_text("chaos_model.config", c.text);
        Enemy_set_model table;
        const Bytes before = fixtures::table(mixed_encounters());
        fixtures::load(table, before);
        Job_random random(seed_one);
        // Built outside the checked call, so the error has to come from randomize() and not from
        // the constructor.
        Model_chaos chaos(&table, random, config);
        EXPECT_EQ(krv_test::error_of([&] { chaos.randomize(); }),
                  "Bad line " + std::to_string(c.number) + " in " + config.string() + ": \"" +
                      c.line + "\"")
            << c.text;
        // In the first two cases good lines come before the bad one, so unchanged bytes show that
        // the list is read to its end before a record is written.
        EXPECT_EQ(fixtures::bytes_of(table), before) << c.text;
    }
}

// The map leads from the first model of a range to its last. As the first is the key, a second
// range with the same start has no place, and iteration goes by ascending start rather than by
// line.
struct Config_case {
    std::string text;
    std::map<uint16_t, uint16_t> ranges;
};

TEST(Get_chaos_model, reads_ranges_as_stoi_does) {
    krv_test::Temp_folder folder("krv_chaos_read");
    // A line splits at its first hyphen after a digit, which makes 1-2-3 the range 1 to 2 and 3--1
    // the range 3 to -1, that is 65535 in 16 bits. Each part is read as std::stoi reads it:
    // leading blanks and a plus sign pass, and reading stops at the first other character, so 9x
    // gives 9. 70000 becomes 70000 - 65536 = 4464. A reversed range such as 20-10 is kept here and
    // yields no entries when the pool is built.
    const std::vector<Config_case> cases{
        {"10-12\n11\n", {{10, 12}, {11, 11}}},
        // The first line naming a first model wins.
        {"10-12\n10-50\n", {{10, 12}}},
        {"7", {{7, 7}}},
        {"20-10\n", {{20, 10}}},
        {"12\r\n", {{12, 12}}},
        {"  +5 - 9x\n", {{5, 9}}},
        // Low 16 bits: 70000 -> 4464, 65537 -> 1; a negative second number wraps too.
        {"70000-65537\n3--1\n", {{4464, 1}, {3, 65535}}},
        {"1-2-3\n", {{1, 2}}},
        {"", {}},
    };
    for (const Config_case& c : cases) {
        const auto config = folder.write_text("chaos_model.config", c.text);
        EXPECT_EQ(get_chaos_model(config), c.ranges) << c.text;
    }
    EXPECT_TRUE(get_chaos_model(folder.path() / "missing.config").empty());
}

TEST(Get_chaos_model, shipped_configuration_reads) {
    const auto ranges =
        get_chaos_model(std::filesystem::path(KRV_SOURCE_DIR) / "assets/config/chaos_model.config");
    // Mirrors the shipped file, so a change to its ranges must be repeated here. A range of one
    // model has equal ends, as 200 does.
    const std::map<uint16_t, uint16_t> expected{
        {1, 120}, {128, 160}, {176, 190}, {200, 200}, {210, 215}};
    EXPECT_EQ(ranges, expected);
}

TEST(Is_exist, finds_by_model_number_only) {
    const std::vector<Enemy_model> pool{{10, 1}, {20, 2}};
    EXPECT_TRUE(is_exist(pool, 10));
    EXPECT_TRUE(is_exist(pool, 20));
    // 1 occurs in the pool as a type, not as a model number.
    EXPECT_FALSE(is_exist(pool, 1));
    EXPECT_FALSE(is_exist({}, 10));
}

}  // namespace
