// Innate technique randomizers.
#pragma once

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Holds what both innate technique randomizers share: the technique records they read, the
// creature records they change and the random source. The class does not free the models, so they
// must outlive it, as must the random source.
class Vexling_skill : public Randomizer {
  public:
    Vexling_skill(Skill_set_model* skill_set_model, Vexling_set_model* vexling_set_model,
                  Job_random& random)
        : skill_set_model(skill_set_model), vexling_set_model(vexling_set_model), random(random) {}

  protected:
    Skill_set_model* skill_set_model;
    Vexling_set_model* vexling_set_model;
    Job_random& random;
};

class Vexling_skill_randomizer : public Vexling_skill {
  public:
    using Vexling_skill::Vexling_skill;
    void randomize() override;
};

class Vexling_skill_restriction : public Vexling_skill {
  public:
    using Vexling_skill::Vexling_skill;
    void randomize() override;
};
