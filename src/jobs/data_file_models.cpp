/*
 * Loads a model from its file in a folder, and on failure looks at the path to tell a missing file
 * from other errors.
 */
#include "jobs/data_file_models.h"

#include <stdexcept>
#include <system_error>

#include "image/paths.h"
#include "jobs/job_hint.h"

std::filesystem::path data_file_in(const std::string& folder, const Entity_model& model) {
    return data_file_path(folder, data_file_key(model.file_name()));
}

void load_data_file(Entity_model& model, const std::string& folder) {
    const std::filesystem::path path = data_file_in(folder, model);
    try {
        model.read_file(path_to_utf8(path));
    } catch (const std::runtime_error& error) {
        std::error_code status_error;
        // symlink_status does not follow links, so a dangling link counts as present and keeps its
        // own error.
        if (std::filesystem::symlink_status(path, status_error).type() ==
            std::filesystem::file_type::not_found) {
            throw Hinted_error(error.what(), Job_hint::export_first);
        }
        throw;
    }
}
