// The five data files as arbitrary bytes: their framing, then every randomizer family over them
// on a job clock fixed by the input, then the spoiler of what changed.
//
// Input: parts cut at fuzz::part_separator: the options, DATA4000.BIN, ENEMYSET.BIN,
// MODELDT0.BIN, VEXLNGDT.BIN, WAZADATA.BIN, the chaos model ranges (two 16-bit numbers each)
// and the exception technique ids (one byte each).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image/data_models.h"
#include "jobs/set_options.h"
#include "jobs/spoiler.h"
#include "randomizers/data4000_randomizer.h"
#include "randomizers/exp_multiplier.h"
#include "randomizers/model.h"
#include "randomizers/tech.h"
#include "randomizers/tech_particles.h"
#include "randomizers/vexling.h"
#include "randomizers/vexling_evolution.h"
#include "randomizers/vexling_skill.h"
#include "support/fuzz_support.h"

namespace {

// Turns one input into five loaded models, two configuration files and a list of randomizers, runs
// the list and checks the spoiler's comparison. The enumerators index the split input, so their
// order is the order of the parts. The options part supplies the seed and then picks the variants
// in a fixed sequence of reads. Models are framed before any randomizer is built, and the snapshot
// is taken before the first one runs.
enum Part {
    options_part,
    data4000,
    enemy_set,
    modeldt0,
    vexling_set,
    skill_set,
    chaos,
    exceptions
};
// Counted from the last enumerator, so a part added behind exceptions would be left out unless
// this changes too.
constexpr std::size_t part_count = exceptions + 1;

// The configuration files the randomizers read, always well formed: bad lines are the
// configuration target's business.
std::filesystem::path chaos_config(std::string_view bytes) {
    std::string text;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        // char may be signed, and without the cast a byte such as 0xFF would spread its sign over
        // the whole 16-bit number.
        const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(bytes[at + k]); };
        const unsigned first = byte(0) | byte(1) << 8;
        const unsigned last = byte(2) | byte(3) << 8;
        text += std::to_string(first) + "-" + std::to_string(last) + "\n";
    }
    return fuzz::scratch_file("chaos_model.config", text);
}

std::filesystem::path exception_config(std::string_view bytes) {
    std::string text;
    for (const char id : bytes) {
        // Two hex digits, the newline and the terminating zero take four bytes. The cast through
        // uint8_t keeps a negative char from printing as eight digits.
        char line[8];
        std::snprintf(line, sizeof line, "%02X\n", static_cast<unsigned>(static_cast<uint8_t>(id)));
        text += line;
    }
    return fuzz::scratch_file("exception_skill.config", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split_parts(fuzz::as_text(data, size), part_count);

    fuzz::Bytes_model<Data4000> domains;
    fuzz::Bytes_model<Enemy_set_model> encounters;
    fuzz::Bytes_model<Modeldt0> model_table;
    fuzz::Bytes_model<Vexling_set_model> creatures;
    fuzz::Bytes_model<Skill_set_model> techniques;
    domains.load(parts[data4000]);
    encounters.load(parts[enemy_set]);
    model_table.load(parts[modeldt0]);
    creatures.load(parts[vexling_set]);
    techniques.load(parts[skill_set]);
    // The map and the randomizers point at these local models and do not own them, so the models
    // have to outlive both.
    const Models_map models = {{model_key<Data4000>(), &domains},
                               {model_key<Enemy_set_model>(), &encounters},
                               {model_key<Modeldt0>(), &model_table},
                               {model_key<Vexling_set_model>(), &creatures},
                               {model_key<Skill_set_model>(), &techniques}};
    for (const auto& [key, model] : models) {
        fuzz::check_framing(*model);
    }
    const std::filesystem::path chaos_file = chaos_config(parts[chaos]);
    const std::filesystem::path exception_file = exception_config(parts[exceptions]);

    // The families in the order the job runs them, each variant picked by the options.
    FuzzedDataProvider options(reinterpret_cast<const uint8_t*>(parts[options_part].data()),
                               parts[options_part].size());
    // The seed comes from the input, so a finding can be replayed. A used-up provider returns the
    // lowest value of each range: an empty options part means seed 0, the rank restriction with
    // vanilla safety, and none of the optional families.
    Job_random random(options.ConsumeIntegral<uint32_t>());
    Randomizer_list randomizers;
    // 0 matches no case and leaves the family out; the other optional switches below work the same
    // way.
    switch (options.ConsumeIntegralInRange(0, 3)) {
        case 1:
            randomizers.push_back(std::make_unique<Model_randomizer>(&encounters, random));
            break;
        case 2:
            randomizers.push_back(std::make_unique<Model_maintain_type>(&encounters, random));
            break;
        case 3:
            randomizers.push_back(std::make_unique<Model_chaos>(&encounters, random, chaos_file));
            break;
    }
    switch (options.ConsumeIntegralInRange(0, 2)) {
        case 1:
            randomizers.push_back(std::make_unique<Tech_randomizer>(&techniques, &encounters,
                                                                    random, exception_file));
            break;
        case 2:
            randomizers.push_back(std::make_unique<Tech_maintain_type>(
                &techniques, &encounters, &creatures, random, exception_file));
            break;
    }
    const bool any_creature = options.ConsumeBool();
    Vexling_options creature_options;
    if (options.ConsumeBool()) {
        // Set only on this choice; otherwise the option keeps its default.
        creature_options.uncatchable_models = &model_table;
    }
    constexpr Story_safety safeties[] = {Story_safety::vanilla, Story_safety::alternative,
                                         Story_safety::off};
    // The range must match the three entries of safeties, or the index could run past the array.
    creature_options.safety = safeties[options.ConsumeIntegralInRange(0, 2)];
    // This family is always in the list; the option only chooses between its two variants.
    std::unique_ptr<Vexling> vexling;
    if (any_creature) {
        vexling =
            std::make_unique<Vexling_randomizer>(&creatures, &encounters, random, creature_options);
    } else {
        vexling = std::make_unique<Vexling_rank_restriction>(&creatures, &encounters, random,
                                                             creature_options);
    }
    randomizers.push_back(std::move(vexling));
    switch (options.ConsumeIntegralInRange(0, 2)) {
        case 1:
            randomizers.push_back(
                std::make_unique<Vexling_skill_restriction>(&techniques, &creatures, random));
            break;
        case 2:
            randomizers.push_back(
                std::make_unique<Vexling_skill_randomizer>(&techniques, &creatures, random));
            break;
    }
    switch (options.ConsumeIntegralInRange(0, 2)) {
        case 1:
            randomizers.push_back(
                std::make_unique<Vexling_evolution_restriction>(&creatures, random));
            break;
        case 2:
            randomizers.push_back(
                std::make_unique<Vexling_evolution_randomizer>(&creatures, random));
            break;
    }
    if (options.ConsumeBool()) {
        randomizers.push_back(
            std::make_unique<Exp_x_multiplier>(&encounters, options.ConsumeIntegral<uint32_t>()));
    }
    if (options.ConsumeBool()) {
        randomizers.push_back(
            std::make_unique<Tech_particles_randomizer>(&techniques, random, exception_file));
    }
    if (options.ConsumeBool()) {
        randomizers.push_back(std::make_unique<Data4000_random_randomizer>(&domains, random));
    }

    Spoiler spoiler;
    // Taken while the models still hold the input's data; after the first randomize() there would
    // be nothing to compare with.
    spoiler.snapshot(models);
    for (const auto& randomizer : randomizers) {
        // Each family works on what the earlier ones left in the shared models, so the order of
        // the list affects the result.
        randomizer->randomize();
    }
    const std::vector<File_changes> changes = spoiler.compare(models);
    // Every model gets a section, even one in which nothing changed, so five are expected.
    fuzz::check(changes.size() == models.size(), "one spoiler section per file");
    for (const File_changes& file : changes) {
        // A record may take more than one line, hence a bound and not an equality.
        fuzz::check(file.changed_records <= file.lines.size(), "one line per changed record");
    }
    const std::string text = spoiler_text("Seed: 0\n", changes);
    // Holds even when no record changed.
    fuzz::check(!text.empty(), "a spoiler text");
    return 0;
}
