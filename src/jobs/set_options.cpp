/*
 * Turns the player's options into a job plan: the models to load and save, the randomizers to run
 * on them, and flags for the configuration files those read. A builder handles one option group
 * after another and fills the plan by reference; nothing is randomized here. Randomizers are
 * handed pointers to models whose data may not be loaded yet, since the job loads the mapped ones
 * after the plan is returned and only then runs the randomizers. The plan owns models and
 * randomizers alike, so the pointers between them hold as long as it does.
 */
#include "jobs/set_options.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "image/data_models.h"
#include "jobs/option_table.h"
#include "randomizers/data4000_randomizer.h"
#include "randomizers/exp_multiplier.h"
#include "randomizers/model.h"
#include "randomizers/tech.h"
#include "randomizers/tech_particles.h"
#include "randomizers/vexling.h"
#include "randomizers/vexling_evolution.h"
#include "randomizers/vexling_skill.h"

namespace {

// The models and the randomizers of one job as the option groups add them.
class Plan_builder {
  public:
    Plan_builder(Job_plan& plan, const Data_files& data, const Config_files& config,
                 Job_random& random)
        : plan_(plan), data_(data), config_(config), random_(random) {
        // All three models are created up front because several option groups share them. Only two
        // are mapped here: whether the skills are saved too is not known until tech_effects().
        vexlings_ = create<Vexling_set_model>();
        skills_ = create<Skill_set_model>();
        enemies_ = create<Enemy_set_model>();
        map(vexlings_);
        map(enemies_);
    }

    void models(Model_choice choice) {
        switch (choice) {
            case Model_choice::random:
                add(std::make_unique<Model_randomizer>(enemies_, random_));
                break;
            case Model_choice::chaos:
                add(std::make_unique<Model_chaos>(enemies_, random_, config_.chaos_model));
                // The path is passed on whether or not the file exists. The flag lets the job warn
                // about a missing file only when a chosen randomizer reads it.
                plan_.reads_chaos_model = true;
                break;
            case Model_choice::maintain_type:
                add(std::make_unique<Model_maintain_type>(enemies_, random_));
                break;
            case Model_choice::no:
            case Model_choice::unchecked:
                break;
        }
    }

    // Both randomizers work on skills_, which is neither mapped nor loaded at this point;
    // tech_effects() sees to that later in the build, through the same pointer.
    void moves(Move_choice choice) {
        switch (choice) {
            case Move_choice::rank:
                add(std::make_unique<Tech_maintain_type>(skills_, enemies_, vexlings_, random_,
                                                         config_.exception_skill));
                plan_.reads_exception_skill = true;
                break;
            case Move_choice::any:
                add(std::make_unique<Tech_randomizer>(skills_, enemies_, random_,
                                                      config_.exception_skill));
                plan_.reads_exception_skill = true;
                break;
            case Move_choice::unchecked:
                break;
        }
    }

    // Story safety and the uncatchable creatures belong to the creature randomizer.
    void creatures(Creature_choice choice, bool uncatchable, Safety_choice safety) {
        // Unlike the other groups, this one has no choice that adds nothing. The throw comes while
        // the plan is still being built, before the job loads its mapped models or writes
        // anything.
        if (choice == Creature_choice::unchecked) {
            throw std::runtime_error("Error init Vexling Randomizer");
        }
        Vexling_options options;
        options.safety = story_safety(safety);
        if (uncatchable) {
            // This model is loaded at once and left out of the map, so it is not saved and counts
            // in neither the spoiler's comparison nor the checksum. Without the option the file is
            // not read here.
            options.uncatchable_models = create<Modeldt0>();
            load_now(options.uncatchable_models);
        }
        if (choice == Creature_choice::rank) {
            add(std::make_unique<Vexling_rank_restriction>(vexlings_, enemies_, random_, options));
        } else {
            add(std::make_unique<Vexling_randomizer>(vexlings_, enemies_, random_, options));
        }
    }

    void innate(Innate_choice choice) {
        switch (choice) {
            case Innate_choice::rank:
                add(std::make_unique<Vexling_skill_restriction>(skills_, vexlings_, random_));
                break;
            case Innate_choice::chaos:
                add(std::make_unique<Vexling_skill_randomizer>(skills_, vexlings_, random_));
                break;
            case Innate_choice::no:
            case Innate_choice::unchecked:
                break;
        }
    }

    void evolutions(Evolution_choice choice) {
        switch (choice) {
            case Evolution_choice::rank:
                add(std::make_unique<Vexling_evolution_restriction>(vexlings_, random_));
                break;
            case Evolution_choice::chaos:
                add(std::make_unique<Vexling_evolution_randomizer>(vexlings_, random_));
                break;
            case Evolution_choice::no:
            case Evolution_choice::unchecked:
                break;
        }
    }

    // The one randomizer that is given no random source. The fraction is dropped before it gets
    // the value, so 2.9 multiplies as 2; when disabled, the value is ignored.
    void multiplier(bool enabled, double spin_value) {
        if (enabled) {
            add(std::make_unique<Exp_x_multiplier>(
                enemies_, static_cast<uint32_t>(multiplier_value(spin_value))));
        }
    }

    // Without the effects randomizer the technique table is only read, never saved.
    void tech_effects(bool on) {
        if (on) {
            add(std::make_unique<Tech_particles_randomizer>(skills_, random_,
                                                            config_.exception_skill));
            plan_.reads_exception_skill = true;
            // Mapping makes the skills one of the job's files: loaded with the rest, compared for
            // the spoiler, included in the checksum and written back.
            map(skills_);
        } else {
            load_now(skills_);
        }
    }

    void domain_music(bool on) {
        if (on) {
            // Created only when wanted, so with the option off this file is not loaded, written or
            // counted in the checksum.
            auto* domains = create<Data4000>();
            map(domains);
            add(std::make_unique<Data4000_random_randomizer>(domains, random_));
        }
    }

  private:
    static Story_safety story_safety(Safety_choice choice) {
        switch (choice) {
            case Safety_choice::alternative:
                return Story_safety::alternative;
            case Safety_choice::off:
                return Story_safety::off;
            case Safety_choice::vanilla:
                // Vanilla shares the return after the switch, which also gives every path a
                // result.
                break;
        }
        return Story_safety::vanilla;
    }

    // Builds the model, keeps it for the job's whole run and hands back a plain pointer.
    template <class Model_type>
    Model_type* create() {
        auto model = std::make_unique<Model_type>();
        Model_type* plain = model.get();
        // The plain pointer is taken before the move, which would leave model null. It stays valid
        // when the vector grows or the plan is moved, because only the owning pointers move, not
        // the model itself.
        plan_.owned_models.push_back(std::move(model));
        return plain;
    }

    // A model the job loads from the folder and saves afterwards.
    template <class Model_type>
    void map(Model_type* model) {
        // The key comes from the model's type, so the plan holds at most one model per type;
        // mapping a second of the same type would replace the first.
        plan_.models[model_key<Model_type>()] = model;
    }

    // Loads a model that the randomizers only read and the job never saves.
    template <class Model_type>
    void load_now(Model_type* model) {
        data_.load(*model);
    }

    // Appending keeps the order of the calls, and the job runs the randomizers in that order.
    void add(std::unique_ptr<Randomizer> randomizer) {
        plan_.randomizers.push_back(std::move(randomizer));
    }

    Job_plan& plan_;
    const Data_files& data_;
    const Config_files& config_;
    Job_random& random_;
    // Plain pointers into plan_.owned_models, set in the constructor; the builder owns none of
    // them.
    Vexling_set_model* vexlings_ = nullptr;
    Skill_set_model* skills_ = nullptr;
    Enemy_set_model* enemies_ = nullptr;
};

}  // namespace

int32_t multiplier_value(double spin_value) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // NaN has to be caught first: clamp would hand it through, as its comparisons are all false,
    // and converting it to an integer is undefined. Other values are cut toward zero and then
    // limited, so -2.9 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(spin_value)) {
        return 0;
    }
    // Outside int32 the conversion would be undefined; the window and the command line
    // never give such values, so clamping only guards against misuse.
    return static_cast<int32_t>(std::clamp(std::trunc(spin_value), lowest, highest));
}

Job_plan set_options(const Option_set& options, const std::string& data_folder,
                     const Config_files& config, Job_random& random) {
    // The temporary Data_files lives until the call returns, which is long enough: the builder
    // that refers to it ends within that call.
    return set_options(options, Data_files(data_folder), config, random);
}

Job_plan set_options(const Option_set& options, const Data_files& data, const Config_files& config,
                     Job_random& random) {
    Job_plan plan;
    Plan_builder build(plan, data, config, random);
    // The randomizers run in the order they are added here, and every one draws from the same
    // job sources: this order is the order of the random draws, so changing it changes every
    // game made from a seed.
    build.models(options.models);
    build.moves(options.moves);
    build.creatures(options.creatures, options.uncatchable, options.safety);
    build.innate(options.innate);
    build.evolutions(options.evolutions);
    build.multiplier(options.multiplier_enabled, options.multiplier);
    // Call this even when the option is off, since that branch loads the skills that the move and
    // innate randomizers were given above.
    build.tech_effects(options.tech_effects);
    build.domain_music(options.domain_music);
    plan.log = option_log(options);
    return plan;
}
