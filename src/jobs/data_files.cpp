/*
 * Loads models from a disc or a folder; disc_ alone decides which, and table_ is set whenever
 * disc_ is.
 */
#include "jobs/data_files.h"

#include "image/paths.h"

void Data_files::load(Entity_model& model) const {
    if (disc_) {
        model.read_from_image(*disc_, *table_);
    } else {
        model.read_file(path_to_utf8(file_of(model)));
    }
}

std::filesystem::path Data_files::file_of(const Entity_model& model) const {
    if (disc_) {
        return {};
    }
    return data_file_path(folder_, std::string("\\") + model.file_name());
}
