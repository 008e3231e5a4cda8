// Option assembly: which models, randomizers and log lines each option set gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/data_models.h"
#include "job_fixtures.h"
#include "jobs/jobs.h"
#include "jobs/set_options.h"
#include "randomizers/data4000_randomizer.h"
#include "randomizers/exp_multiplier.h"
#include "randomizers/model.h"
#include "randomizers/tech.h"
#include "randomizers/tech_particles.h"
#include "randomizers/vexling.h"
#include "randomizers/vexling_evolution.h"
#include "randomizers/vexling_skill.h"

namespace {

using namespace job_fixtures;

// The leaf class of every randomizer, by name.
std::string class_name(const Randomizer& randomizer) {
    // A cast to a base class also succeeds for objects of its subclasses, and the first match
    // wins. A class therefore has to be asked about before any base it derives from.
    if (dynamic_cast<const Model_randomizer*>(&randomizer))
        return "Model_randomizer";
    if (dynamic_cast<const Model_chaos*>(&randomizer))
        return "Model_chaos";
    if (dynamic_cast<const Model_maintain_type*>(&randomizer))
        return "Model_maintain_type";
    // Here and in the vexling pairs below, the narrower class is tried ahead of the general one,
    // so it keeps its own name if it inherits from the other.
    if (dynamic_cast<const Tech_maintain_type*>(&randomizer))
        return "Tech_maintain_type";
    if (dynamic_cast<const Tech_randomizer*>(&randomizer))
        return "Tech_randomizer";
    if (dynamic_cast<const Vexling_rank_restriction*>(&randomizer))
        return "Vexling_rank_restriction";
    if (dynamic_cast<const Vexling_randomizer*>(&randomizer))
        return "Vexling_randomizer";
    if (dynamic_cast<const Vexling_skill_restriction*>(&randomizer))
        return "Vexling_skill_restriction";
    if (dynamic_cast<const Vexling_skill_randomizer*>(&randomizer))
        return "Vexling_skill_randomizer";
    if (dynamic_cast<const Vexling_evolution_restriction*>(&randomizer))
        return "Vexling_evolution_restriction";
    if (dynamic_cast<const Vexling_evolution_randomizer*>(&randomizer))
        return "Vexling_evolution_randomizer";
    if (dynamic_cast<const Exp_x_multiplier*>(&randomizer))
        return "Exp_x_multiplier";
    if (dynamic_cast<const Tech_particles_randomizer*>(&randomizer))
        return "Tech_particles_randomizer";
    if (dynamic_cast<const Data4000_random_randomizer*>(&randomizer))
        return "Data4000_random_randomizer";
    // A randomizer class not listed above gives this name, which no expected list contains, so the
    // comparison fails visibly.
    return "unknown";
}

// Runs set_options once and keeps the plan for inspection. Members are destroyed in reverse order,
// so the plan goes before the random source it was built with.
struct Assembly {
    Job_random random{7};
    Job_plan plan;

    void run(const Option_set& options, const std::string& folder) {
        // The assignment happens after set_options has returned. If it throws, the plan keeps its
        // empty starting state, which the test for a missing creature option relies on.
        plan = set_options(options, folder, find_config_files(folder), random);
    }
    // The names keep the plan's order, so comparing them with an expected list checks the sequence
    // of the randomizers as well as their presence.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& randomizer : plan.randomizers) {
            names.push_back(class_name(*randomizer));
        }
        return names;
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const auto& [key, model] : plan.models) {
            keys.push_back(key);
        }
        return keys;
    }
};

// Models random, moves unrestricted, creatures rank-restricted, innate techniques and
// vexolutions off, vanilla safety, no check box.
Option_set example_run() {
    // The radio groups are set by hand although they equal the defaults, so the cases built on
    // this do not shift if a default changes. The check boxes stay at their defaults, all off.
    Option_set options;
    options.models = Model_choice::random;
    options.moves = Move_choice::any;
    options.creatures = Creature_choice::rank;
    options.innate = Innate_choice::no;
    options.evolutions = Evolution_choice::no;
    options.safety = Safety_choice::vanilla;
    return options;
}

TEST(Option_set, defaults_are_the_windows_initial_selection) {
    const Option_set options;
    EXPECT_EQ(options.models, Model_choice::random);
    EXPECT_EQ(options.moves, Move_choice::any);
    EXPECT_EQ(options.creatures, Creature_choice::rank);
    EXPECT_EQ(options.innate, Innate_choice::no);
    EXPECT_EQ(options.evolutions, Evolution_choice::no);
    EXPECT_FALSE(options.uncatchable);
    EXPECT_EQ(options.safety, Safety_choice::vanilla);
    EXPECT_FALSE(options.multiplier_enabled);
    EXPECT_FALSE(options.tech_effects);
    EXPECT_FALSE(options.domain_music);
    EXPECT_FALSE(options.seed.has_value());
    // The log path is a bare file name, so it is relative to the working directory unless the
    // caller sets a folder.
    EXPECT_EQ(Job_settings{}.log_file, "krv_randomizer.log");
    EXPECT_TRUE(Job_settings{}.spoiler_file.empty());
}

// One row of the table: the options to assemble and the exact randomizers, map keys and log lines
// they must give. The image, settings, checksum and seed lines of a finished job's log are not
// part of the plan's log.
struct Assembly_case {
    std::string name;
    Option_set options;
    std::vector<std::string> randomizers;
    std::vector<std::string> keys;
    std::vector<std::string> log;
};

// GoogleTest finds this overload through the type's namespace and shows the case name in its
// output, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const Assembly_case& c, std::ostream* out) {
    *out << c.name;
}

// The options arrive by value, so the change touches a copy and the caller's set stays as it was.
// The change is a plain function pointer, so the lambdas passed here must not capture anything.
Option_set with(Option_set options, void (*change)(Option_set&)) {
    change(options);
    return options;
}

std::vector<Assembly_case> assembly_cases() {
    return {
        {"ExampleRun",
         example_run(),
         {"Model_randomizer", "Tech_randomizer", "Vexling_rank_restriction"},
         {"\\ENEMYSET.BIN", "\\VEXLNGDT.BIN"},
         {"Model Randomize: Random_Model", "Move Randomize: No_Restriction",
          "Vexling Randomize: Rank_Restriction", "Innate Skill Randomize: No",
          "Evolution Randomize: No", "Safety-Option: On", "Skill animation: Off"}},
        {"EverythingOn",
         with(example_run(),
              [](Option_set& o) {
                  o.models = Model_choice::chaos;
                  o.moves = Move_choice::rank;
                  o.creatures = Creature_choice::any;
                  o.innate = Innate_choice::rank;
                  o.evolutions = Evolution_choice::chaos;
                  // This adds a log line between the evolution and safety lines but no randomizer
                  // and no map key.
                  o.uncatchable = true;
                  // The alternative safety choice logs "Safety-Option: On", just as vanilla does;
                  // the off choice is the one that logs "Off".
                  o.safety = Safety_choice::alternative;
                  o.multiplier_enabled = true;
                  // The log shows the whole number the multiplier is cut to, so 2.9 appears as 2.
                  o.multiplier = 2.9;
                  // Technique effects bring in the particles randomizer and put WAZADATA.BIN in
                  // the map; in the cases without them that key is absent.
                  o.tech_effects = true;
                  // Domain music goes with the Data4000 randomizer and the DATA4000.BIN key, which
                  // no other case in this table has.
                  o.domain_music = true;
              }),
         {"Model_chaos", "Tech_maintain_type", "Vexling_randomizer", "Vexling_skill_restriction",
          "Vexling_evolution_randomizer", "Exp_x_multiplier", "Tech_particles_randomizer",
          "Data4000_random_randomizer"},
         {"\\DATA4000.BIN", "\\ENEMYSET.BIN", "\\VEXLNGDT.BIN", "\\WAZADATA.BIN"},
         {"Model Randomize: Chaos_Model", "Move Randomize: Move_Restriction",
          "Vexling Randomize: No_Restriction", "Innate Skill Randomize: Rank Restriction",
          "Evolution Randomize: Chaos", "Other-Options: Uncatchable Vexlin", "Safety-Option: On",
          "Other-Options: Exp / Bits Multiplier (2)", "Skill animation: On",
          "Other-Options: Domain Music"}},
        {"MaintainTypeChaosInnateRankEvolutionsSafetyOff",
         with(example_run(),
              [](Option_set& o) {
                  // Covers the third model choice and the opposite pairing of the innate and
                  // evolution choices: chaos for the first and rank for the second, where the case
                  // above has rank and chaos.
                  o.models = Model_choice::maintain_type;
                  o.innate = Innate_choice::chaos;
                  o.evolutions = Evolution_choice::rank;
                  o.safety = Safety_choice::off;
              }),
         {"Model_maintain_type", "Tech_randomizer", "Vexling_rank_restriction",
          "Vexling_skill_randomizer", "Vexling_evolution_restriction"},
         {"\\ENEMYSET.BIN", "\\VEXLNGDT.BIN"},
         {"Model Randomize: Maintain_Type", "Move Randomize: No_Restriction",
          "Vexling Randomize: Rank_Restriction", "Innate Skill Randomize: Chaos",
          "Evolution Randomize: Rank Restriction", "Safety-Option: Off", "Skill animation: Off"}},
        {"NoRadioCheckedButCreatures",
         with(example_run(),
              [](Option_set& o) {
                  // An unchecked group leaves out its log line, while the "no" choice writes one
                  // ending in "No". Neither adds a randomizer. Creatures stay on rank, since
                  // set_options throws without a creature choice, and both ENEMYSET.BIN and
                  // VEXLNGDT.BIN remain mapped.
                  o.models = Model_choice::unchecked;
                  o.moves = Move_choice::unchecked;
                  o.innate = Innate_choice::unchecked;
                  o.evolutions = Evolution_choice::unchecked;
                  o.safety = Safety_choice::off;
              }),
         {"Vexling_rank_restriction"},
         {"\\ENEMYSET.BIN", "\\VEXLNGDT.BIN"},
         {"Vexling Randomize: Rank_Restriction", "Safety-Option: Off", "Skill animation: Off"}},
        {"ModelsNoTechEffectsOnly",
         with(example_run(),
              [](Option_set& o) {
                  // Sets "no" beside unchecked: the model line is logged as "No", the move line is
                  // missing, and neither group gives a randomizer.
                  o.models = Model_choice::no;
                  o.moves = Move_choice::unchecked;
                  o.tech_effects = true;
              }),
         {"Vexling_rank_restriction", "Tech_particles_randomizer"},
         {"\\ENEMYSET.BIN", "\\VEXLNGDT.BIN", "\\WAZADATA.BIN"},
         {"Model Randomize: No", "Vexling Randomize: Rank_Restriction",
          "Innate Skill Randomize: No", "Evolution Randomize: No", "Safety-Option: On",
          "Skill animation: On"}},
        {"NegativeMultiplier",
         with(example_run(),
              [](Option_set& o) {
                  o.multiplier_enabled = true;
                  // A negative multiplier is accepted and cut toward zero, so -3.5 gives -3, where
                  // rounding down would give -4.
                  o.multiplier = -3.5;
              }),
         {"Model_randomizer", "Tech_randomizer", "Vexling_rank_restriction", "Exp_x_multiplier"},
         {"\\ENEMYSET.BIN", "\\VEXLNGDT.BIN"},
         {"Model Randomize: Random_Model", "Move Randomize: No_Restriction",
          "Vexling Randomize: Rank_Restriction", "Innate Skill Randomize: No",
          "Evolution Randomize: No", "Safety-Option: On",
          "Other-Options: Exp / Bits Multiplier (-3)", "Skill animation: Off"}},
    };
}

class Assembly_table : public testing::TestWithParam<Assembly_case> {};

TEST_P(Assembly_table, gives_list_map_and_log_lines) {
    Workspace workspace;
    Assembly assembly;
    assembly.run(GetParam().options, workspace.data_folder());
    // The expectations do not stop the test, so one run reports a wrong list, wrong keys and wrong
    // log lines together.
    EXPECT_EQ(assembly.names(), GetParam().randomizers);
    EXPECT_EQ(assembly.keys(), GetParam().keys);
    EXPECT_EQ(lines_of(assembly.plan.log), GetParam().log);
    // Every line ends with a line feed.
    EXPECT_EQ(assembly.plan.log.back(), '\n');
    // Nothing mapped is loaded yet: the job loads the map after set_options.
    for (const auto& [key, model] : assembly.plan.models) {
        // A null buffer marks a model that has not been loaded.
        EXPECT_EQ(model->buffer, nullptr) << key;
    }
}

// The case name becomes part of the test's name, so each must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Options, Assembly_table, testing::ValuesIn(assembly_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Set_options, no_creature_option_throws_and_gives_no_plan) {
    Workspace workspace;
    Option_set options = example_run();
    // The creature group is the one that may not be left unchecked; the table above has passing
    // cases with the other radio groups unchecked.
    options.creatures = Creature_choice::unchecked;
    Assembly assembly;
    try {
        assembly.run(options, workspace.data_folder());
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // what() returns a C string, so the text is compared here and not the pointers.
        EXPECT_STREQ(error.what(), "Error init Vexling Randomizer");
    }
    // The failed job keeps nothing of the plan: no log line, no randomizer, no model.
    EXPECT_TRUE(assembly.plan.log.empty());
    EXPECT_TRUE(assembly.plan.randomizers.empty());
    // owned_models also holds models that are not in the map, so an empty map alone would not show
    // that nothing was kept.
    EXPECT_TRUE(assembly.plan.owned_models.empty());
}

// The files that set_options itself loads at once, and when.
struct Early_load_case {
    std::string name;
    // With this on, set_options reads MODELDT0.BIN itself.
    bool uncatchable;
    // With this off, set_options reads WAZADATA.BIN itself; with it on, the file is mapped and
    // left for the job to load.
    bool tech_effects;
    std::string missing;  // file removed from the folder; empty for none
    // True if set_options itself must throw. A missing file that is just mapped does not count,
    // because it is not opened until the job loads the map.
    bool fails;
};

void PrintTo(const Early_load_case& c, std::ostream* out) {
    *out << c.name;
}

class Early_loads : public testing::TestWithParam<Early_load_case> {};

TEST_P(Early_loads, fail_only_for_files_read_at_once) {
    const auto& param = GetParam();
    Workspace workspace;
    if (!param.missing.empty()) {
        // The file has to be gone before set_options runs, because that is when the early loads
        // happen.
        fs::remove(workspace.data_folder_path() / param.missing);
    }
    Option_set options = example_run();
    options.uncatchable = param.uncatchable;
    options.tech_effects = param.tech_effects;
    Assembly assembly;
    if (param.fails) {
        try {
            assembly.run(options, workspace.data_folder());
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            // The message must give the full path of the missing file, so a failure on some other
            // file would not pass.
            EXPECT_EQ(error.what(), "Cannot open the file: " +
                                        (workspace.data_folder_path() / param.missing).string());
        }
        // After a throw there is no plan to look at, so the checks on loaded models are skipped.
        return;
    }
    assembly.run(options, workspace.data_folder());
    // The loaded but unmapped models: the model table with uncatchable on, the technique table
    // with technique effects off.
    std::set<std::string> loaded;
    // The search goes through owned_models because the early loads are not in the map and would be
    // missed there.
    for (const auto& model : assembly.plan.owned_models) {
        if (model->buffer) {
            loaded.insert(model->file_name());
            // The size must be that of the whole file in the workspace, so a partial read fails.
            EXPECT_EQ(model->size, workspace.files().at(model->file_name()).size());
        }
    }
    std::set<std::string> expected;
    // The two options act independently. With neither on, the set is WAZADATA.BIN; with
    // uncatchable alone it holds both files; with technique effects alone it is empty.
    if (param.uncatchable)
        expected.insert("MODELDT0.BIN");
    if (!param.tech_effects)
        expected.insert("WAZADATA.BIN");
    EXPECT_EQ(loaded, expected);
    // The model table stays out of the map even when it is loaded, so its key must be absent in
    // every passing case.
    EXPECT_EQ(assembly.plan.models.count("\\MODELDT0.BIN"), 0u);
    EXPECT_EQ(assembly.plan.models.count("\\WAZADATA.BIN"), param.tech_effects ? 1u : 0u);
}

// MODELDT0.BIN and WAZADATA.BIN are each removed once with the option that makes set_options read
// them and once without, so the same missing file must fail in one case and pass in the other.
// ENEMYSET.BIN is mapped in both kinds of plan, so its absence does not matter yet.
INSTANTIATE_TEST_SUITE_P(
    Files, Early_loads,
    testing::Values(
        Early_load_case{"Plain", false, false, "", false},
        Early_load_case{"UncatchableLoadsModelTable", true, false, "", false},
        Early_load_case{"TechEffectsOnLeavesTechniquesToTheJob", false, true, "", false},
        Early_load_case{"UncatchableWithoutModelTable", true, false, "MODELDT0.BIN", true},
        Early_load_case{"ModelTableMissingButUnused", false, false, "MODELDT0.BIN", false},
        Early_load_case{"TechniquesMissingEffectsOff", false, false, "WAZADATA.BIN", true},
        Early_load_case{"TechniquesMissingEffectsOn", false, true, "WAZADATA.BIN", false},
        Early_load_case{"EncountersMissingAreTheJobsLoad", false, false, "ENEMYSET.BIN", false}),
    [](const auto& info) { return info.param.name; });

// Converting a double outside the int32_t range, or NaN, is undefined in C++, so those inputs need
// results of their own: 1e12 gives the highest value, -1e12 the lowest, and NaN gives 0. Inside
// the range the fraction is dropped, so 0.99 becomes 0 and -2.9 becomes -2.
TEST(Multiplier_value, truncates_toward_zero) {
    const struct {
        double spin;
        int32_t value;
    } cases[] = {{2.9, 2},
                 {1.0, 1},
                 {0.99, 0},
                 {-2.9, -2},
                 {2147483647.0, 2147483647},
                 {1e12, std::numeric_limits<int32_t>::max()},
                 {-1e12, std::numeric_limits<int32_t>::min()},
                 {std::nan(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(multiplier_value(c.spin), c.value) << c.spin;
    }
}

TEST(Config_files, given_folder_is_used_exactly) {
    // The names are joined to the folder as given, with no search elsewhere and no demand that the
    // files exist.
    const Config_files files = find_config_files("/some/where");
    EXPECT_EQ(files.chaos_model, fs::path("/some/where/chaos_model.config"));
    EXPECT_EQ(files.exception_skill, fs::path("/some/where/exception_skill.config"));
}

TEST(Config_files, without_folder_they_are_in_resources) {
    // The empty braces make an empty path, which stands for no folder given. Just the last two
    // parts of each result are compared, since where Resources lies is left open.
    const Config_files files = find_config_files({});
    EXPECT_EQ(files.chaos_model.filename(), "chaos_model.config");
    EXPECT_EQ(files.chaos_model.parent_path().filename(), "Resources");
    EXPECT_EQ(files.exception_skill.filename(), "exception_skill.config");
    EXPECT_EQ(files.exception_skill.parent_path().filename(), "Resources");
}

}  // namespace
