// Encounter model randomizers: the model each encounter shows on the domain map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "image/data_models.h"
#include "randomizers/random_source.h"
#include "randomizers/randomizer.h"

struct Enemy_model {
    uint16_t model;
    uint8_t model_type;
};

bool is_exist(const std::vector<Enemy_model>& pool, uint16_t model);

// Reads chaos_model.config: first model -> last model. A missing file gives an empty map;
// a bad line throws std::invalid_argument / std::out_of_range with the message "stoi".
std::map<uint16_t, uint16_t> get_chaos_model(const std::filesystem::path& config_file);

class Model : public Randomizer {
  public:
    Model(Enemy_set_model* enemy_set_model, Job_random& random)
        : enemy_set_model(enemy_set_model), random(random) {}

  protected:
    Enemy_set_model* enemy_set_model;
    Job_random& random;
};

class Model_randomizer : public Model {
  public:
    using Model::Model;
    void randomize() override;
};

class Model_maintain_type : public Model {
  public:
    using Model::Model;
    void randomize() override;
};

class Model_chaos : public Model {
  public:
    Model_chaos(Enemy_set_model* enemy_set_model, Job_random& random,
                std::filesystem::path config_file)
        : Model(enemy_set_model, random), config_file(std::move(config_file)) {}
    void randomize() override;

  private:
    std::filesystem::path config_file;
};
