// Technique visual-effect randomizer.
#pragma once

#include <filesystem>
#include <vector>

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

// Declares a randomizer for technique records that works on a borrowed record model and a shared
// random source, plus a check of one record against a list of model blocks.
bool check_launch_duplication(const std::vector<Tech_model>& blocks, const Skill_set* record);

class Tech_particles_randomizer : public Randomizer {
  public:
    Tech_particles_randomizer(Skill_set_model* skill_set_model, Job_random& random,
                              std::filesystem::path exception_config)
        : skill_set_model(skill_set_model),
          random(random),
          exception_config(std::move(exception_config)) {}
    void randomize() override;

  private:
    Skill_set_model* skill_set_model;
    // Held by reference, so the random source must outlive this object.
    Job_random& random;
    std::filesystem::path exception_config;  // exception_skill.config
};
