// Encounter technique randomizers.
#pragma once

#include <filesystem>

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Keeps the models, the job's random state and the config path that both technique randomizers
// work with; none of the pointed-to objects is owned, so they must outlive the randomizer. Each
// randomize() filters a pool through the exception list, reseeds source A, then rewrites the
// techniques and ai entries of the encounter slots in place.
class Tech : public Randomizer {
  public:
    Tech(Skill_set_model* skill_set_model, Enemy_set_model* enemy_set_model, Job_random& random,
         std::filesystem::path exception_config)
        : skill_set_model(skill_set_model),
          enemy_set_model(enemy_set_model),
          random(random),
          exception_config(std::move(exception_config)) {}

  protected:
    Skill_set_model* skill_set_model;
    Enemy_set_model* enemy_set_model;
    Job_random& random;
    std::filesystem::path exception_config;  // exception_skill.config
};

class Tech_randomizer : public Tech {
  public:
    using Tech::Tech;
    void randomize() override;
};

class Tech_maintain_type : public Tech {
  public:
    Tech_maintain_type(Skill_set_model* skill_set_model, Enemy_set_model* enemy_set_model,
                       Vexling_set_model* vexling_set_model, Job_random& random,
                       std::filesystem::path exception_config)
        : Tech(skill_set_model, enemy_set_model, random, std::move(exception_config)),
          vexling_set_model(vexling_set_model) {}
    void randomize() override;

  private:
    // Only read, for creature levels: a slot's creature id gives a level, the level a rank band,
    // and the draw stays within that band's techniques.
    Vexling_set_model* vexling_set_model;
};
