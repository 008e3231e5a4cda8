// The spoiler: one searchable line per changed record, with field names and values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/data_models.h"
#include "job_fixtures.h"
#include "jobs/jobs.h"
#include "jobs/spoiler.h"

namespace {

using namespace job_fixtures;

// Two views of the same models: owned keeps each one alive, and models maps a file's key to a raw
// pointer into it. The raw pointers are valid only while this object lives, so a test keeps it
// until compare() has run.
struct Loaded {
    std::vector<std::unique_ptr<Entity_model>> owned;
    Models_map models;

    // Builds a model of the wanted type around a private copy of the bytes, so a test's changes
    // never reach the map that make_data_files() returned. Adding the same type twice repoints the
    // map entry at the newer model, while the older one stays owned.
    template <class Model_type>
    Model_type* add(const Bytes& bytes) {
        auto model = std::make_unique<Model_type>();
        model->size = static_cast<uint32_t>(bytes.size());
        model->buffer = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), model->buffer.get());
        model->normalize_size();
        // Taken before the move below, which leaves model null; the map entry and the return value
        // both need the address.
        Model_type* plain = model.get();
        models[model_key<Model_type>()] = plain;
        owned.push_back(std::move(model));
        return plain;
    }
};

// Changes the loaded models and gives the lines expected for file.
struct Spoiler_case {
    // Becomes part of the GoogleTest test name, so it must be unique in the list and hold only
    // letters and digits.
    std::string name;
    // The one file that may report lines; the test requires every other loaded file to stay
    // silent.
    std::string file;
    // Runs between snapshot() and compare(). It builds the expected text from the values it finds,
    // so a case does not depend on the exact bytes of the fixture.
    std::function<std::vector<std::string>(Loaded&)> change;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of a dump of the struct's bytes.
void PrintTo(const Spoiler_case& c, std::ostream* out) {
    *out << c.name;
}

std::string n(unsigned value) {
    return std::to_string(value);
}

// Each case reads the old values before it writes, since the references point straight into the
// loaded model. A new value must differ from the fixture's, or there would be no change to report
// and the expected line would be wrong.
std::vector<Spoiler_case> spoiler_cases() {
    return {
        {"DomainMusic", "DATA4000.BIN",
         [](Loaded& l) -> std::vector<std::string> {
             // Domains and encounters are labelled with their plain index, so data[3] is "domain
             // 3".
             auto& record = static_cast<Data4000*>(l.models["\\DATA4000.BIN"])->data[3];
             const unsigned old = record.music;
             record.music = 24;
             return {"DATA4000.BIN domain 3: music " + n(old) + " -> 24"};
         }},
        {"EncounterSlotCreatureAndRewards", "ENEMYSET.BIN",
         [](Loaded& l) -> std::vector<std::string> {
             auto& slot =
                 static_cast<Enemy_set_model*>(l.models["\\ENEMYSET.BIN"])->data[2].vexlings[1];
             const unsigned old_id = slot.id;
             // An array field is reported whole, although only rewards[0] changes below: both old
             // elements are saved here, and the unchanged rewards[1] appears on each side of the
             // arrow.
             const std::string old_rewards = n(slot.rewards[0]) + "," + n(slot.rewards[1]);
             slot.id = 99;
             slot.rewards[0] = 7;
             return {"ENEMYSET.BIN encounter 2: slot 1 id " + n(old_id) +
                     " -> 99; slot 1 rewards " + old_rewards + " -> 7," + n(slot.rewards[1])};
         }},
        {"TwoEncounters", "ENEMYSET.BIN",
         [](Loaded& l) -> std::vector<std::string> {
             // Changes two records far apart to show that each gets its own line, in index order:
             // encounter 0 before encounter 59.
             auto* data = static_cast<Enemy_set_model*>(l.models["\\ENEMYSET.BIN"])->data;
             const unsigned old_model = data[0].model;
             data[0].model = 500;
             auto& techs = data[59].vexlings[0].techs;
             const std::string old_techs = n(techs[0]) + "," + n(techs[1]) + "," + n(techs[2]);
             techs[2] = 0;
             return {"ENEMYSET.BIN encounter 0: model " + n(old_model) + " -> 500",
                     "ENEMYSET.BIN encounter 59: slot 0 techs " + old_techs + " -> " + n(techs[0]) +
                         "," + n(techs[1]) + ",0"};
         }},
        {"CreatureVexolutionCode", "VEXLNGDT.BIN",
         [](Loaded& l) -> std::vector<std::string> {
             // Creatures are labelled by id, one more than the index: data[9] is creature 10,
             // repeated in hex as 0x0A.
             auto& record = static_cast<Vexling_set_model*>(l.models["\\VEXLNGDT.BIN"])->data[9];
             const unsigned old = record.vexolution_code;
             record.vexolution_code = 200;
             return {"VEXLNGDT.BIN creature 10 (0x0A): vexolution_code " + n(old) + " -> 200"};
         }},
        {"BytesOutsideTheRecords", "WAZADATA.BIN",
         [](Loaded& l) -> std::vector<std::string> {
             // The XOR with 0xFF flips every bit, so the byte differs whatever it held. With a
             // single changed byte, the first and last offsets in the message are both 0x2.
             l.models["\\WAZADATA.BIN"]->buffer[2] ^= 0xFF;
             return {"WAZADATA.BIN bytes outside the records changed between offsets 0x2 and 0x2"};
         }},
    };
}

class Spoiler_lines : public testing::TestWithParam<Spoiler_case> {};

// All four models are loaded for every case, though a case changes just one; the other three show
// that unchanged files produce no lines.
TEST_P(Spoiler_lines, name_every_changed_record_once) {
    const auto files = make_data_files();
    Loaded loaded;
    loaded.add<Enemy_set_model>(files.at("ENEMYSET.BIN"));
    loaded.add<Vexling_set_model>(files.at("VEXLNGDT.BIN"));
    loaded.add<Skill_set_model>(files.at("WAZADATA.BIN"));
    loaded.add<Data4000>(files.at("DATA4000.BIN"));
    Spoiler spoiler;
    // Must come before the change, because compare() reports differences from this state.
    spoiler.snapshot(loaded.models);
    const std::vector<std::string> expected = GetParam().change(loaded);
    const auto changes = spoiler.compare(loaded.models);

    // An unchanged file still gets an entry, so the count equals the number of loaded models, not
    // of changed ones.
    ASSERT_EQ(changes.size(), 4u);
    for (const auto& file : changes) {
        if (file.name == GetParam().file) {
            EXPECT_EQ(file.lines, expected);
        } else {
            EXPECT_TRUE(file.lines.empty()) << file.name;
            EXPECT_EQ(file.changed_records, 0u) << file.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, Spoiler_lines, testing::ValuesIn(spoiler_cases()),
                         [](const auto& info) { return info.param.name; });

// Pins the step from index to id for both kinds of record: creatures' data[39] is 40 (0x28), and
// technique entry 16 is 17 (0x11).
TEST(Spoiler_lines, creature_and_technique_labels_carry_the_id) {
    const auto files = make_data_files();
    Loaded loaded;
    auto* creatures = loaded.add<Vexling_set_model>(files.at("VEXLNGDT.BIN"));
    auto* skills = loaded.add<Skill_set_model>(files.at("WAZADATA.BIN"));
    Spoiler spoiler;
    spoiler.snapshot(loaded.models);
    const uint8_t old_innate = creatures->data[39].innate_tech;
    creatures->data[39].innate_tech = 30;
    // get_data() gives a pointer to a container of record pointers, hence the dereference before
    // the index; writing through technique changes the loaded model itself.
    Skill_set* technique = (*skills->get_data())[16];
    const uint8_t old_rank = technique->rank;
    technique->rank = 63;
    const auto changes = spoiler.compare(loaded.models);

    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].name, "VEXLNGDT.BIN");
    EXPECT_EQ(changes[0].lines,
              std::vector<std::string>{"VEXLNGDT.BIN creature 40 (0x28): innate_tech " +
                                       std::to_string(old_innate) + " -> 30"});
    EXPECT_EQ(changes[1].name, "WAZADATA.BIN");
    EXPECT_EQ(changes[1].lines, std::vector<std::string>{"WAZADATA.BIN technique 17 (0x11): rank " +
                                                         std::to_string(old_rank) + " -> 63"});
}

// Runs a whole job and checks its spoiler against two independent sources: the counts in the job's
// result, and the bytes of ENEMYSET.BIN before and after.
TEST(Spoiler_file, lists_the_option_log_and_every_changed_record_of_the_job) {
    Workspace workspace;
    Option_set options;
    options.seed = 21;
    options.moves = Move_choice::rank;
    options.innate = Innate_choice::rank;
    options.evolutions = Evolution_choice::chaos;
    options.tech_effects = true;
    options.domain_music = true;
    Job_settings settings = workspace.settings();
    settings.spoiler_file = workspace.root() / "spoiler.txt";
    const Job_result result = test_job(workspace.data_folder(), options, settings);

    // The log is expected after one title line and one blank line. If the title's newline is at
    // position 10, the blank line's is at 11 and the log starts at 12, which is the "+ 2" below.
    const std::string spoiler = read_file_text(settings.spoiler_file);
    // The option log opens the spoiler.
    EXPECT_EQ(spoiler.find(read_file_text(workspace.log_file())), spoiler.find('\n') + 2);
    const auto lines = lines_of(spoiler);
    for (const auto& file : result.files) {
        const std::string header = "== " + file.name + ": " + std::to_string(file.changed_records) +
                                   " records changed; the table holds " +
                                   std::to_string(file.records) + " ==";
        EXPECT_NE(std::find(lines.begin(), lines.end(), header), lines.end()) << header;
        EXPECT_GT(file.changed_records, 0u) << file.name;
        // Counts the lines that start with the file's name and a space. The header starts with "==
        // " and is left out, so the count matches only if each changed record has exactly one
        // line.
        const auto record_lines =
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.rfind(file.name + " ", 0) == 0; });
        EXPECT_EQ(static_cast<uint32_t>(record_lines), file.changed_records) << file.name;
    }
    // Each encounter has a line exactly when its bytes changed.
    const Bytes before = workspace.files().at("ENEMYSET.BIN");
    const Bytes after = read_file_bytes(workspace.test_folder_path() / "ENEMYSET.BIN");
    for (std::size_t i = 0; i < encounter_count; ++i) {
        // Encounters lie back to back from offset 0, so encounter i covers the bytes from i *
        // sizeof(Enemy_set) up to the start of the next.
        const std::size_t at = i * sizeof(Enemy_set);
        const bool changed = !std::equal(
            before.begin() + at, before.begin() + at + sizeof(Enemy_set), after.begin() + at);
        // The closing colon matters: without it, the label for encounter 1 would also match the
        // lines of encounters 10 to 19.
        const std::string label = "ENEMYSET.BIN encounter " + std::to_string(i) + ": ";
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(label, 0) == 0;
        });
        EXPECT_EQ(listed, changed) << i;
    }
}

}  // namespace
