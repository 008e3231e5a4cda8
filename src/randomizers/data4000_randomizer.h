// Domain music randomizer.
#pragma once

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Draws new music from the distinct tracks the records already hold; data4000 and random are
// borrowed and must outlive it.
class Data4000_random_randomizer : public Randomizer {
  public:
    Data4000_random_randomizer(Data4000* data4000, Job_random& random)
        : data4000(data4000), random(random) {}
    void randomize() override;

  private:
    Data4000* data4000;
    Job_random& random;
};
