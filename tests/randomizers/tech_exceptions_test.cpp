/*
 * Checks how technique exceptions are read, how they thin out the technique pool, and how an
 * assist technique gets its AI entry. The readers turn lines of hexadecimal text into a set of
 * 16-bit ids, and set_skill_pool uses such a list to leave records out. is_exception_assist
 * compares the effect bytes of a technique with the rules from make_assist_rules and writes the
 * technique id, a condition and a target into one place of a creature slot. Without a matching
 * rule it uses up a condition from the caller's list, by the same choice that get_condition makes.
 */
#include "randomizers/tech_exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/technique_fixtures.h"
#include "support/test_image.h"

namespace {

using fixtures::Bytes;

constexpr uint8_t type_1_assist = 0x0C;  // high nibble 0x00: get_type 1
constexpr uint8_t type_0_assist = 0x2D;  // high nibble 0x20: get_type 0

// --- exception list

struct Parse_case {
    const char* name;
    std::string text;
    Exception_skill_set expected;
};

TEST(Exception_skill_set, reads_one_hexadecimal_id_per_line) {
    // Ids are read as base-16 int values and cut to 16 bits: 1ABCD keeps ABCD, 10000 becomes 0 and
    // -1 becomes FFFF. A 0x prefix and leading blanks are accepted, and reading stops at the first
    // character that is no hexadecimal digit, so 7f;comment gives 7F. An id written three ways is
    // held once.
    const std::vector<Parse_case> cases = {
        {"one id", "4A\n", {0x4A}},
        {"last line without newline", "4A\n1F", {0x4A, 0x1F}},
        {"prefix, case, blanks and words", "0x1f\n1F\n   1f other words\n\t1F\n", {0x1F}},
        {"digits then other characters", "12zz\n7f;comment\n", {0x12, 0x7F}},
        {"signs", "+10\n-1\n", {0x10, 0xFFFF}},
        {"low 16 bits", "100\n10000\n1ABCD\n", {0x100, 0x0000, 0xABCD}},
        {"int limits", "7FFFFFFF\n-80000000\n", {0xFFFF, 0x0000}},
        {"carriage returns", "4A\r\n1F\r\n", {0x4A, 0x1F}},
        {"same id three ways", "4a\n4A\n0x4A\n", {0x4A}},
        {"empty file", "", {}},
    };
    krv_test::Temp_folder folder("krv_exception_parse");
    for (const Parse_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case, and both readers must give the same set from
        // it.
        const auto file = folder.write_text("exception_skill.config", c.text);
        EXPECT_EQ(get_exception_skill_set(file), c.expected);
        EXPECT_EQ(get_exception_skill_set2(file), c.expected);
    }
}

TEST(Exception_skill_set, a_missing_file_gives_an_empty_list) {
    krv_test::Temp_folder folder("krv_exception_missing");
    // No file means no exceptions rather than an error, in both readers.
    EXPECT_TRUE(get_exception_skill_set(folder.path() / "exception_skill.config").empty());
    EXPECT_TRUE(get_exception_skill_set2(folder.path() / "exception_skill.config").empty());
    // A folder where the file should be is refused.
    EXPECT_EQ(krv_test::error_of([&] { get_exception_skill_set(folder.path()); }),
              "The file: \"" + folder.path().string() + "\" is not a regular file.");
}

TEST(Exception_skill_set, blank_lines_are_skipped) {
    krv_test::Temp_folder folder("krv_exception_blank");
    for (const char* text :
         {"\n4A\n", "4A\n\n1F\n", "4A\n1F\n\n", "4A\n   \n1F", "4A\r\n\r\n1F\r\n"}) {
        const auto file = folder.write_text("exception_skill.config", text);
        // The one text without 1F expects 4A alone, the others both ids; where the blank line
        // stands must make no difference.
        const Exception_skill_set expected = std::string(text).find("1F") == std::string::npos
                                                 ? Exception_skill_set{0x4A}
                                                 : Exception_skill_set{0x4A, 0x1F};
        EXPECT_EQ(get_exception_skill_set(file), expected) << text;
        EXPECT_EQ(get_exception_skill_set2(file), expected) << text;
    }
}

struct Error_case {
    const char* name;
    std::string text;
    int line;
    std::string shown;  // the line without its line end
};

TEST(Exception_skill_set, a_bad_line_is_named_with_its_number) {
    const std::vector<Error_case> cases = {
        {"no digit", "zz\n", 1, "zz"},
        {"letter beyond F", "4A\n\nG1\n", 3, "G1"},
        {"above int", "80000000\r\n", 1, "80000000"},
        {"below int", "1F\n-80000001\n", 2, "-80000001"},
        {"far above int", "FFFFFFFFFFFFFFFFFFFF", 1, "FFFFFFFFFFFFFFFFFFFF"},
    };
    krv_test::Temp_folder folder("krv_exception_errors");
    for (const Error_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.write_text("exception_skill.config", c.text);
        // Both readers share one signature, which lets the braced list deduce a single function
        // pointer type.
        for (auto read : {get_exception_skill_set, get_exception_skill_set2}) {
            EXPECT_EQ(krv_test::error_of([&] { read(file); }),
                      "Bad line " + std::to_string(c.line) + " in " + file.string() + ": \"" +
                          c.shown + "\"");
        }
    }
}

TEST(Exception_skill_set, the_shipped_list_parses) {
    Exception_skill_set expected = {0x00, 0x7F};
    // The counter is 16 bits wide because an 8-bit one could not exceed 0xFF and the loop would
    // not end.
    for (uint16_t id = 0xF0; id <= 0xFF; ++id) {
        expected.insert(id);
    }
    EXPECT_EQ(get_exception_skill_set(std::string(KRV_SOURCE_DIR) +
                                      "/assets/config/exception_skill.config"),
              expected);
}

TEST(Exception_skill_set, widens_the_eight_bit_id) {
    const Exception_skill_set exceptions = {0x4A, 0x14A};
    EXPECT_TRUE(is_exception(exceptions, 0x4A));
    EXPECT_FALSE(is_exception(exceptions, 0x4B));
    // The 8-bit id is widened for the lookup and the list entry is not cut down, so a listed 0x100
    // leaves id 0x00 alone.
    EXPECT_FALSE(is_exception({0x100}, 0x00));
}

// --- technique pool

TEST(Set_skill_pool, keeps_table_order_and_leaves_out_every_record_of_a_listed_id) {
    // Id 01 is in the table twice and the slot with 0x21 is passed over on loading, which leaves
    // five records in the order 01, F0, 02, 01, 03.
    const std::vector<Skill_set> slots = {
        fixtures::technique(0x01, 0x00, 0x00), fixtures::technique(0xF0, 0x00, 0x00),
        fixtures::skipped_slot(0x21),          fixtures::technique(0x02, 0x00, 0x00),
        fixtures::technique(0x01, 0x13, 0x30), fixtures::technique(0x03, 0x00, 0x00),
    };
    Skill_set_model model;
    fixtures::load(model, fixtures::wazadata_bytes(slots));
    ASSERT_EQ(model.count, 5u);
    // The pool holds pointers to the model's own records and is compared by address, so the model
    // must outlive it.
    const std::vector<Skill_set*>& records = model.records;
    krv_test::Temp_folder folder("krv_exception_pool");

    struct Case {
        const char* name;
        std::string text;
        std::vector<Skill_set*> expected;
    };
    // Listing 01 takes out records 0 and 3, F0 takes out record 1, and records 2 and 4 with ids 02
    // and 03 remain. A listed id without a record, such as 7F, has no effect.
    const std::vector<Case> cases = {
        {"both records of 01 and F0 out", "01\nF0\n", {records[2], records[4]}},
        {"nothing listed", "7F\n", records},
        {"every id listed", "1\n2\n3\nf0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Skill_set*> pool;
        set_skill_pool(pool, &model, folder.write_text("exception_skill.config", c.text));
        EXPECT_EQ(pool, c.expected);
    }
    std::vector<Skill_set*> pool;
    // With the list missing, the pool is the whole table in its order.
    set_skill_pool(pool, &model, folder.path() / "missing.config");
    EXPECT_EQ(pool, records);
}

TEST(Set_skill_pool, a_bad_list_line_leaves_the_error) {
    Skill_set_model model;
    fixtures::load(model, fixtures::wazadata_bytes({fixtures::technique(1, 0, 0)}));
    krv_test::Temp_folder folder("krv_exception_pool_error");
    std::vector<Skill_set*> pool;
    const auto config = folder.write_text("exception_skill.config", "1\n\nxyz\n");
    EXPECT_EQ(krv_test::error_of([&] { set_skill_pool(pool, &model, config); }),
              "Bad line 3 in " + config.string() + ": \"xyz\"");
}

// --- conditions

TEST(Get_condition, takes_the_wanted_value_or_else_the_first) {
    struct Case {
        std::vector<int> list;
        int wanted;
        int taken;
        std::vector<int> left;
    };
    // A wanted value that is present is removed from its place; otherwise the first element goes,
    // so asking {1, 2, 3} for 0 gives 1. Of equal values one is removed: {2, 2, 3} still keeps a
    // 2.
    const std::vector<Case> cases = {
        {{0, 1, 2, 3}, 0, 0, {1, 2, 3}},
        {{0, 1, 2, 3}, 2, 2, {0, 1, 3}},
        {{1, 2, 3}, 0, 1, {2, 3}},
        {{2, 2, 3}, 2, 2, {2, 3}},
        {{3}, 1, 3, {}},
        {{0, 3}, 2, 0, {3}},
    };
    for (const Case& c : cases) {
        std::vector<int> list = c.list;
        EXPECT_EQ(get_condition(list, c.wanted), c.taken);
        EXPECT_EQ(list, c.left);
    }
    EXPECT_EQ(fresh_condition_list(), (std::vector<int>{0, 1, 2, 3}));
    // An empty list has no first value to fall back on, so the call throws.
    std::vector<int> empty;
    EXPECT_THROW(get_condition(empty, 0), std::logic_error);
}

// --- assist rules

struct Rule {
    uint8_t condition;
    uint8_t target;
    // Has to equal the type that get_type derives from the technique's category: 1 for
    // type_1_assist, 0 for type_0_assist.
    int type;
    // Pairs of an effect byte index and the exact value that byte must have; a rule matches when
    // all its pairs hold.
    std::vector<std::pair<int, uint8_t>> tests;
};

// The order counts: when two matching rules have the same number of tests, the earlier one wins.
// The cases further down name rules by their place here, counted from 1, so an inserted row shifts
// those numbers.
const std::vector<Rule> rule_table = {
    {9, 0, 0, {{4, 0x01}}},
    {9, 5, 1, {{4, 0x01}}},
    {9, 0, 0, {{4, 0x04}}},
    {9, 5, 1, {{4, 0x04}}},
    {12, 6, 1, {{4, 0x04}, {14, 0x02}}},
    {12, 6, 1, {{4, 0x01}, {11, 0x01}, {14, 0x42}}},
    {13, 0, 0, {{2, 0x20}, {4, 0x80}}},
    {16, 0, 0, {{6, 0x10}}},
    {15, 0, 0, {{6, 0x40}}},
    {17, 0, 0, {{6, 0x20}}},
    {14, 0, 0, {{6, 0x08}}},
    {11, 0, 0, {{6, 0x04}}},
    {11, 1, 1, {{6, 0x04}}},
    {11, 1, 1, {{6, 0x0C}, {12, 0x0C}}},
    {11, 1, 1, {{5, 0x10}}},
    {10, 0, 0, {{12, 0x07}}},
    {10, 0, 1, {{12, 0x07}}},
    {10, 1, 0, {{12, 0x01}}},
    {10, 1, 1, {{12, 0x01}}},
    {10, 1, 0, {{12, 0x02}}},
    {10, 1, 1, {{12, 0x02}}},
    {10, 1, 0, {{12, 0x04}}},
    {10, 1, 1, {{12, 0x04}}},
    {3, 0, 0, {{5, 0x04}}},
    {3, 7, 1, {{5, 0x04}}},
    {3, 0, 0, {{10, 0x02}}},
    {3, 1, 1, {{10, 0x02}}},
    {3, 0, 0, {{10, 0x04}}},
    {3, 1, 1, {{10, 0x04}}},
    {3, 0, 0, {{10, 0x20}}},
    {3, 1, 1, {{10, 0x20}}},
    {3, 0, 0, {{10, 0x40}}},
    {3, 1, 1, {{10, 0x40}}},
    {3, 0, 0, {{10, 0x80}}},
    {3, 1, 1, {{10, 0x80}}},
};

TEST(Assist_rules, are_the_thirty_five_rules_in_their_order) {
    const std::vector<Skill_model2> rules = make_assist_rules();
    // Asserted rather than expected, because the loop uses one index for both lists.
    ASSERT_EQ(rules.size(), rule_table.size());
    for (std::size_t k = 0; k < rules.size(); ++k) {
        SCOPED_TRACE("rule " + std::to_string(k + 1));
        EXPECT_EQ(rules[k].condition, rule_table[k].condition);
        EXPECT_EQ(rules[k].target, rule_table[k].target);
        EXPECT_EQ(rules[k].type, rule_table[k].type);
        ASSERT_EQ(rules[k].tests.size(), rule_table[k].tests.size());
        for (std::size_t t = 0; t < rules[k].tests.size(); ++t) {
            EXPECT_EQ(rules[k].tests[t].index, rule_table[k].tests[t].first);
            EXPECT_EQ(rules[k].tests[t].value, rule_table[k].tests[t].second);
        }
    }
}

// Builds a technique on which the given effect bytes are set; the other bytes stay as the fixture
// made them, so an empty list changes nothing.
Skill_set assist(uint8_t id, uint8_t category, const std::vector<std::pair<int, uint8_t>>& effect) {
    Skill_set tech = fixtures::technique(id, category, 0x00);
    for (const auto& [index, value] : effect) {
        tech.effect[index] = value;
    }
    return tech;
}

// What one call leaves behind: its return value, the slot after it and the conditions still free.
struct Placed {
    bool matched;
    Vexling_enemy_set slot;
    std::vector<int> conditions;
};

// Places tech in technique slot s of a filled creature slot and checks that only techs[s]
// and ai[s] changed.
Placed place(const Skill_set& tech, int s, std::vector<int> conditions = {0, 1, 2, 3},
             const std::vector<Skill_model2>& rules = make_assist_rules()) {
    // A nonzero fill makes stray writes show, those of 0 included.
    const auto before = fixtures::filled<Vexling_enemy_set>(0x5C);
    Placed placed{false, before, std::move(conditions)};
    // The technique byte is passed beside the slot it belongs to, so both have to refer to the
    // same s.
    placed.matched =
        is_exception_assist(rules, &tech, placed.slot, placed.slot.techs[s], s, placed.conditions);
    EXPECT_EQ(placed.slot.techs[s], tech.id);
    // The AI entry counts technique slots from 1, so s = 2 is stored as 3.
    EXPECT_EQ(placed.slot.ai[s].tech_slot, s + 1);
    // Comparing the structs as raw bytes also catches changes in fields that this test does not
    // name.
    const auto* old_bytes = reinterpret_cast<const uint8_t*>(&before);
    const auto* new_bytes = reinterpret_cast<const uint8_t*>(&placed.slot);
    for (std::size_t position :
         fixtures::changed_positions(Bytes(old_bytes, old_bytes + sizeof(before)),
                                     Bytes(new_bytes, new_bytes + sizeof(before)))) {
        const bool tech_byte = position == offsetof(Vexling_enemy_set, techs) + s;
        // An AI entry takes 3 bytes, so with s = 2 the bytes 6 to 8 of ai may change and the two
        // entries before it may not.
        const std::size_t entry = offsetof(Vexling_enemy_set, ai) + 3 * s;
        EXPECT_TRUE(tech_byte || (position >= entry && position < entry + 3)) << position;
    }
    return placed;
}

TEST(Is_exception_assist, every_rule_wins_for_a_technique_made_to_its_tests) {
    for (std::size_t k = 0; k < rule_table.size(); ++k) {
        SCOPED_TRACE("rule " + std::to_string(k + 1));
        const Rule& rule = rule_table[k];
        // Goes round the technique slots 0, 1 and 2, so that the offsets of each are used.
        const int s = static_cast<int>(k % 3);
        // The technique carries exactly the effect bytes that the rule tests and a category of the
        // rule's type, so nothing but the rule's own tests has to decide.
        const Placed placed =
            place(assist(0x60, rule.type == 1 ? type_1_assist : type_0_assist, rule.tests), s);
        EXPECT_TRUE(placed.matched);
        EXPECT_EQ(placed.slot.ai[s].condition, rule.condition);
        EXPECT_EQ(placed.slot.ai[s].target, rule.target);
        // A matched rule brings its own condition, so the list of free ones is not used up.
        EXPECT_EQ(placed.conditions, (std::vector<int>{0, 1, 2, 3}));
    }
}

TEST(Is_exception_assist, most_tests_win_then_the_earlier_rule) {
    struct Case {
        const char* name;
        uint8_t category;
        std::vector<std::pair<int, uint8_t>> effect;
        uint8_t condition;
        uint8_t target;
    };
    // The number of tests decides first: in the first case rule 6 with three beats rule 2 with
    // one. Rules 19 and 27 have one test each, so the earlier gives condition 10 and not 3. The
    // type must fit as well: a type 0 technique with the effect bytes of the first case meets rule
    // 1 alone and gets condition 9.
    const std::vector<Case> cases = {
        {"rules 2 and 6: rule 6", 0x1C, {{4, 0x01}, {11, 0x01}, {14, 0x42}}, 12, 6},
        {"rules 13 and 15: rule 13", 0x9D, {{5, 0x10}, {6, 0x04}}, 11, 1},
        {"rules 4 and 5: rule 5", 0x5C, {{4, 0x04}, {14, 0x02}}, 12, 6},
        {"type 0 only meets type 0 rules",
         type_0_assist,
         {{4, 0x01}, {11, 0x01}, {14, 0x42}},
         9,
         0},
        {"rules 19 and 27: rule 19", type_1_assist, {{12, 0x01}, {10, 0x02}}, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placed placed = place(assist(0x61, c.category, c.effect), 1);
        EXPECT_TRUE(placed.matched);
        EXPECT_EQ(placed.slot.ai[1].condition, c.condition);
        EXPECT_EQ(placed.slot.ai[1].target, c.target);
    }
}

TEST(Is_exception_assist, without_a_rule_takes_condition_two_and_targets_one) {
    struct Case {
        const char* name;
        uint8_t category;
        std::vector<std::pair<int, uint8_t>> effect;
        std::vector<int> conditions;
        uint8_t condition;
        std::vector<int> left;
    };
    // The fallback takes condition 2 out of the list, so a later technique cannot get it again;
    // once it is gone the first one left is used, here 0 from {0, 1, 3}. Effect bytes are compared
    // whole and not as bit masks: 0x0C contains the bit 0x04 but does not equal it.
    const std::vector<Case> cases = {
        {"no effect byte", type_1_assist, {}, {0, 1, 2, 3}, 2, {0, 1, 3}},
        {"whole bytes: 0x0C is not 0x04", type_1_assist, {{6, 0x0C}}, {0, 1, 2, 3}, 2, {0, 1, 3}},
        {"type 1 rule, type 0 technique", type_0_assist, {{5, 0x10}}, {0, 1, 2, 3}, 2, {0, 1, 3}},
        {"two already taken", type_1_assist, {}, {0, 1, 3}, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placed placed = place(assist(0x62, c.category, c.effect), 2, c.conditions);
        EXPECT_FALSE(placed.matched);
        EXPECT_EQ(placed.slot.ai[2].condition, c.condition);
        EXPECT_EQ(placed.slot.ai[2].target, 1);
        // In contrast to a matched rule, the fallback shortens the list by the condition it used.
        EXPECT_EQ(placed.conditions, c.left);
    }
}

TEST(Is_exception_assist, a_rule_without_tests_never_matches) {
    // Checked pair by pair, an empty test list would hold for every technique, so it must be ruled
    // out on its own. The values 99 and 98 stand in no other rule and would show at once if this
    // one were used.
    const std::vector<Skill_model2> rules = {{99, 98, 1, {}}};
    const Placed placed = place(assist(0x63, type_1_assist, {}), 0, {0, 1, 2, 3}, rules);
    EXPECT_FALSE(placed.matched);
    EXPECT_EQ(placed.slot.ai[0].condition, 2);
    EXPECT_EQ(placed.slot.ai[0].target, 1);
}

}  // namespace
