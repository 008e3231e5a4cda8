// Encounter creature randomizers and the story-progress safety sets.
#pragma once

#include <cstdint>
#include <vector>

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Which story-progress set the creature randomizers keep in its original place.
enum class Story_safety { vanilla, alternative, off };

struct Vexling_options {
    Story_safety safety = Story_safety::vanilla;
    // The model table whose hidden creatures join the pools; nullptr leaves them out.
    Modeldt0* uncatchable_models = nullptr;
};

class Vexling : public Randomizer {
  public:
    Vexling(Vexling_set_model* vexling_set_model, Enemy_set_model* enemy_set_model,
            Job_random& random, Vexling_options options = {})
        : model_table(options.uncatchable_models),
          safety(options.safety != Story_safety::off),
          vanilla(options.safety != Story_safety::alternative),
          vexling_set_model(vexling_set_model),
          enemy_set_model(enemy_set_model),
          random(random) {}

    void add_uncatchable(std::vector<uint8_t>& pool);
    void get_uncatchable(const std::vector<uint8_t>& known, std::vector<uint8_t>& out) const;
    std::vector<uint8_t> get_uncatchable_list() const { return uncatchable_list; }
    // Writes the chosen story-progress set into the records area of enemy_set_model.
    void maintain_story_progress(Enemy_set* records);
    static uint8_t get_rank(const Vexling_set_model* model, uint8_t id);

  protected:
    Modeldt0* model_table = nullptr;
    std::vector<uint8_t> uncatchable_list;
    bool safety = true;
    bool vanilla = true;
    Vexling_set_model* vexling_set_model;
    Enemy_set_model* enemy_set_model;
    Job_random& random;
};

class Vexling_randomizer : public Vexling {
  public:
    using Vexling::Vexling;
    void randomize() override;
};

class Vexling_rank_restriction : public Vexling {
  public:
    using Vexling::Vexling;
    void randomize() override;
};
