// The five data files as models, in the order of the models map's keys ("\DATA4000.BIN" first,
// "\WAZADATA.BIN" last), for the jobs that handle every file alike.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "image/data_models.h"

using Data_file_models = std::array<std::unique_ptr<Entity_model>, 5>;

inline Data_file_models data_file_models() {
    return {std::make_unique<Data4000>(), std::make_unique<Enemy_set_model>(),
            std::make_unique<Modeldt0>(), std::make_unique<Vexling_set_model>(),
            std::make_unique<Skill_set_model>()};
}

// Key of a data file in a models map: a backslash and the file name ("\ENEMYSET.BIN").
inline std::string data_file_key(const std::string& file_name) {
    return "\\" + file_name;
}

// The data file of model in folder: folder / "ENEMYSET.BIN".
std::filesystem::path data_file_in(const std::string& folder, const Entity_model& model);

// Loads model from its data file in folder. A missing file fails as a Hinted_error to export
// first; every other failure keeps its own message.
void load_data_file(Entity_model& model, const std::string& folder);
