// Vexolution randomizers: the five vexolution targets of every creature.
#pragma once

#include <cstdint>
#include <vector>

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Distinct creature ids in ascending order; a pick of position k is then one index.
using Vexolution_pool = std::vector<uint8_t>;

// Draws the five targets of one record from pool and keeps vexolution_code within 0..7.
void randomize_one_vexling_evolution(Vexling_set& record, const Vexolution_pool& pool,
                                     Minstd_engine& engine, Source_a& source_a);

class Vexling_evolution : public Randomizer {
  public:
    Vexling_evolution(Vexling_set_model* vexling_set_model, Job_random& random)
        : vexling_set_model(vexling_set_model), random(random) {}

  protected:
    Vexling_set_model* vexling_set_model;
    Job_random& random;
};

class Vexling_evolution_randomizer : public Vexling_evolution {
  public:
    using Vexling_evolution::Vexling_evolution;
    void randomize() override;
};

class Vexling_evolution_restriction : public Vexling_evolution {
  public:
    using Vexling_evolution::Vexling_evolution;
    void randomize() override;
};
