// The five data files as models, in the order of the models map's keys ("\DATA4000.BIN" first,
// "\WAZADATA.BIN" last), for the jobs that handle every file alike.
#pragma once

#include <array>
#include <memory>

#include "image/data_models.h"

using Data_file_models = std::array<std::unique_ptr<Entity_model>, 5>;

inline Data_file_models data_file_models() {
    return {std::make_unique<Data4000>(), std::make_unique<Enemy_set_model>(),
            std::make_unique<Modeldt0>(), std::make_unique<Vexling_set_model>(),
            std::make_unique<Skill_set_model>()};
}
