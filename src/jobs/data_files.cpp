#include "jobs/data_files.h"

#include "image/paths.h"
#include "jobs/data_file_models.h"

void Data_files::load(Entity_model& model) const {
    if (disc_) {
        model.read_from_image(*disc_, *table_);
    } else {
        load_data_file(model, folder_);
    }
}

std::filesystem::path Data_files::file_of(const Entity_model& model) const {
    if (disc_) {
        return {};
    }
    return data_file_in(folder_, model);
}
