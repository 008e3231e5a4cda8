// Multiplies the experience and bits of every filled encounter slot.
#pragma once

#include <cstdint>

#include "image/data_models.h"
#include "randomizers/randomizer.h"

class Exp_x_multiplier : public Randomizer {
  public:
    Exp_x_multiplier(Enemy_set_model* enemy_set_model, uint32_t multiplier)
        : enemy_set_model(enemy_set_model), multiplier(multiplier) {}
    void randomize() override;

  private:
    Enemy_set_model* enemy_set_model;
    uint32_t multiplier;
};
