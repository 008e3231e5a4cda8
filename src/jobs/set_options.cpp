#include "jobs/set_options.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "image/data_models.h"
#include "image/paths.h"
#include "randomizers/data4000_randomizer.h"
#include "randomizers/exp_multiplier.h"
#include "randomizers/model.h"
#include "randomizers/tech.h"
#include "randomizers/tech_particles.h"
#include "randomizers/vexling.h"
#include "randomizers/vexling_evolution.h"
#include "randomizers/vexling_skill.h"

namespace {

// Builds the model, keeps it for the job's whole run and hands back a plain pointer.
template <class Model_type>
Model_type* create_model(Owned_models& owned_models) {
    auto model = std::make_unique<Model_type>();
    Model_type* plain = model.get();
    owned_models.push_back(std::move(model));
    return plain;
}

// Loads a model that the randomizers only read and the job never saves.
template <class Model_type>
void load_now(Model_type* model, const std::string& data_folder) {
    model->read_file(path_to_utf8(data_file_path(data_folder, model_key<Model_type>())));
}

class Option_log {
  public:
    explicit Option_log(std::string& text) : text_(text) {}
    void line(const std::string& line) {
        text_ += line;
        text_ += '\n';
    }

  private:
    std::string& text_;
};

}  // namespace

int32_t multiplier_value(double spin_value) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (std::isnan(spin_value)) {
        return 0;
    }
    // Outside int32 the conversion would be undefined; the window and the command line
    // never give such values, so clamping only guards against misuse.
    return static_cast<int32_t>(std::clamp(std::trunc(spin_value), lowest, highest));
}

void set_options(const Option_set& options, const std::string& data_folder,
                 const Config_files& config, Job_random& random, Models_map& models,
                 Randomizer_list& randomizers, Owned_models& owned_models,
                 std::string& log_string) {
    Option_log log(log_string);
    const std::filesystem::path& chaos_config = config.chaos_model;
    const std::filesystem::path& exception_config = config.exception_skill;

    auto* vexlings = create_model<Vexling_set_model>(owned_models);
    auto* skills = create_model<Skill_set_model>(owned_models);
    auto* enemies = create_model<Enemy_set_model>(owned_models);
    models[model_key<Vexling_set_model>()] = vexlings;
    models[model_key<Enemy_set_model>()] = enemies;

    switch (options.models) {
        case Model_choice::no:
            log.line("Model Randomize: No");
            break;
        case Model_choice::random:
            randomizers.push_back(std::make_unique<Model_randomizer>(enemies, random));
            log.line("Model Randomize: Random_Model");
            break;
        case Model_choice::chaos:
            randomizers.push_back(std::make_unique<Model_chaos>(enemies, random, chaos_config));
            log.line("Model Randomize: Chaos_Model");
            break;
        case Model_choice::maintain_type:
            randomizers.push_back(std::make_unique<Model_maintain_type>(enemies, random));
            log.line("Model Randomize: Maintain_Type");
            break;
        case Model_choice::none:
            break;
    }

    switch (options.moves) {
        case Move_choice::rank:
            randomizers.push_back(std::make_unique<Tech_maintain_type>(skills, enemies, vexlings,
                                                                       random, exception_config));
            log.line("Move Randomize: Move_Restriction");
            break;
        case Move_choice::any:
            randomizers.push_back(
                std::make_unique<Tech_randomizer>(skills, enemies, random, exception_config));
            log.line("Move Randomize: No_Restriction");
            break;
        case Move_choice::none:
            break;
    }

    Vexling* creatures = nullptr;
    switch (options.creatures) {
        case Creature_choice::rank: {
            auto randomizer = std::make_unique<Vexling_rank_restriction>(vexlings, enemies, random);
            creatures = randomizer.get();
            randomizers.push_back(std::move(randomizer));
            log.line("Vexling Randomize: Rank_Restriction");
            break;
        }
        case Creature_choice::any: {
            auto randomizer = std::make_unique<Vexling_randomizer>(vexlings, enemies, random);
            creatures = randomizer.get();
            randomizers.push_back(std::move(randomizer));
            log.line("Vexling Randomize: No_Restriction");
            break;
        }
        case Creature_choice::none:
            throw std::runtime_error("Error init Vexling Randomizer");
    }

    switch (options.innate) {
        case Innate_choice::no:
            log.line("Innate Skill Randomize: No");
            break;
        case Innate_choice::rank:
            randomizers.push_back(
                std::make_unique<Vexling_skill_restriction>(skills, vexlings, random));
            log.line("Innate Skill Randomize: Rank Restriction");
            break;
        case Innate_choice::chaos:
            randomizers.push_back(
                std::make_unique<Vexling_skill_randomizer>(skills, vexlings, random));
            log.line("Innate Skill Randomize: Chaos");
            break;
        case Innate_choice::none:
            break;
    }

    switch (options.evolutions) {
        case Evolution_choice::no:
            log.line("Evolution Randomize: No");
            break;
        case Evolution_choice::rank:
            randomizers.push_back(
                std::make_unique<Vexling_evolution_restriction>(vexlings, random));
            log.line("Evolution Randomize: Rank Restriction");
            break;
        case Evolution_choice::chaos:
            randomizers.push_back(std::make_unique<Vexling_evolution_randomizer>(vexlings, random));
            log.line("Evolution Randomize: Chaos");
            break;
        case Evolution_choice::none:
            break;
    }

    if (options.uncatchable) {
        auto* model_table = create_model<Modeldt0>(owned_models);
        load_now(model_table, data_folder);
        creatures->uncatchable(model_table);
        log.line("Other-Options: Uncatchable Vexlin");
    }

    switch (options.safety) {
        case Safety_choice::vanilla:
            log.line("Safety-Option: On");
            break;
        case Safety_choice::alternative:
            creatures->disable_safety_vanilla();
            log.line("Safety-Option: On");
            break;
        case Safety_choice::off:
            creatures->disable_safety();
            log.line("Safety-Option: Off");
            break;
    }

    if (options.multiplier_enabled) {
        const int32_t multiplier = multiplier_value(options.multiplier);
        randomizers.push_back(
            std::make_unique<Exp_x_multiplier>(enemies, static_cast<uint32_t>(multiplier)));
        log.line("Other-Options: Exp / Bits Multiplier (" + std::to_string(multiplier) + ")");
    }

    if (options.tech_effects) {
        randomizers.push_back(
            std::make_unique<Tech_particles_randomizer>(skills, random, exception_config));
        models[model_key<Skill_set_model>()] = skills;
        log.line("Skill animation: On");
    } else {
        log.line("Skill animation: Off");
        load_now(skills, data_folder);
    }

    if (options.domain_music) {
        auto* domains = create_model<Data4000>(owned_models);
        models[model_key<Data4000>()] = domains;
        randomizers.push_back(std::make_unique<Data4000_random_randomizer>(domains, random));
        log.line("Other-Options: Domain Music");
    }
}
