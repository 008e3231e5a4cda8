// The common base of every randomizer.
#pragma once

class Randomizer {
  public:
    virtual ~Randomizer() = default;
    // Rewrites records of the models in place; called once per job.
    virtual void randomize() = 0;
};
