// Export and import: the five data files between the image and the DATAFILE folder.
#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "files/whole_file.h"
#include "image/data_models.h"
#include "image/disc_image.h"
#include "image/image_errors.h"
#include "image/image_session.h"
#include "image/in_place_sink.h"
#include "image/model_patch.h"
#include "image/paths.h"
#include "image/record_spans.h"
#include "jobs/data_file_models.h"
#include "jobs/jobs.h"
#include "jobs/messages.h"
#include "jobs/output_guard.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace {

Written_file written(const Entity_model& model, const std::string& where, Record_count count) {
    Written_file file;
    file.name = model.file_name();
    file.path = path_from_utf8(where);
    file.records = count.records;
    file.changed_records = count.changed;
    return file;
}

std::span<const uint8_t> bytes_of(const Entity_model& model) {
    return {model.buffer.get(), model.size};
}

// "replaced-YYYYMMDD-HHMMSS" in the folder, in local time; a name already taken gets "-2",
// "-3", ... so that no earlier keep is mixed with this one.
std::filesystem::path new_replaced_folder(const std::string& data_folder) {
    const std::tm local = local_time(std::time(nullptr));
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string name = std::string(replaced_folder_prefix) + stamp;
    constexpr int most_tries = 1000;
    for (int k = 1;; ++k) {
        const std::filesystem::path folder =
            path_from_utf8(data_folder) / (k == 1 ? name : name + "-" + std::to_string(k));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) {
            // The files moved into it are only as safe as its own name.
            sync_folder(folder.parent_path());
            return folder;
        }
        if (error || k > most_tries) {
            throw std::runtime_error(cannot_write_file_message(path_to_utf8(folder)));
        }
    }
}

// The folders of path that do not exist yet, the outermost first; empty when path exists.
std::vector<std::filesystem::path> missing_folders(const std::filesystem::path& path) {
    // "a/../b/" is the folder "b".
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path folder = normal; !folder.empty(); folder = folder.parent_path()) {
        std::error_code error;
        if (std::filesystem::symlink_status(folder, error).type() !=
            std::filesystem::file_type::not_found) {
            break;
        }
        missing.insert(missing.begin(), folder);
        if (folder == folder.parent_path()) {
            break;
        }
    }
    return missing;
}

// Removes the folders an export made, innermost first; only empty ones go.
void remove_made_folders(const std::vector<std::filesystem::path>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        std::error_code error;
        std::filesystem::remove(*it, error);
    }
}

// A folder file as it was before the export.
struct Earlier_file {
    std::filesystem::path path;
    std::optional<File_bytes> bytes;  // none: there was no such file
    bool differs = false;             // held other bytes than the export writes
    bool moved = false;               // now in the replaced folder
};

// Puts the folder back as it was: new files removed, moved files back in their place; best
// effort, the export's own error is what the user sees.
void restore(const std::vector<Earlier_file>& earlier, const std::filesystem::path& replaced) {
    for (const auto& file : earlier) {
        std::error_code error;
        if (!file.bytes) {
            std::filesystem::remove(file.path, error);
        } else if (file.moved) {
            std::filesystem::rename(replaced / file.path.filename(), file.path, error);
        }
    }
    if (!replaced.empty()) {
        std::error_code error;
        std::filesystem::remove(replaced, error);
    }
}

// The export's writes into the folder, once the image has been read.
Job_result export_models(const Data_file_models& models, const Path_list& images,
                         const std::string& data_folder) {
    // Before anything is written: no folder file is the image or something else than a file.
    std::vector<Earlier_file> earlier;
    Path_list outputs;
    for (const auto& model : models) {
        outputs.push_back(data_file_in(data_folder, *model));
        refuse_unwritable_kind(outputs.back(), Special_target::refuse);
    }
    refuse_output_over_input(outputs, images);
    bool any_differs = false;
    for (std::size_t i = 0; i < models.size(); ++i) {
        Earlier_file file{outputs[i], read_file_if_present(outputs[i])};
        const auto now = bytes_of(*models[i]);
        file.differs = file.bytes &&
                       !std::equal(file.bytes->begin(), file.bytes->end(), now.begin(), now.end());
        any_differs = any_differs || file.differs;
        earlier.push_back(std::move(file));
    }

    // The earlier files that differ are kept, not overwritten: the folder may hold the only
    // clean copy, and this image may already be randomized. A failed export leaves the folder
    // as it was, and removes the folders it made.
    Job_result result;
    std::filesystem::path replaced;
    const std::vector<std::filesystem::path> missing = missing_folders(path_from_utf8(data_folder));
    std::vector<std::filesystem::path> made;
    try {
        for (const auto& folder : missing) {
            std::error_code error;
            const bool created = std::filesystem::create_directory(folder, error);
            if (error) {
                throw std::runtime_error(cannot_open_message(path_to_utf8(outputs.front())));
            }
            if (created) {
                made.push_back(folder);
                sync_folder(folder.parent_path());
            }
        }
        if (!made.empty()) {
            result.created_folder = path_from_utf8(data_folder);
        }
        if (any_differs) {
            replaced = new_replaced_folder(data_folder);
            for (auto& file : earlier) {
                if (file.differs) {
                    std::error_code error;
                    std::filesystem::rename(file.path, replaced / file.path.filename(), error);
                    if (error) {
                        throw std::runtime_error(
                            cannot_write_file_message(path_to_utf8(file.path)));
                    }
                    file.moved = true;
                }
            }
            sync_folder(replaced);
            result.replaced_folder = replaced;
        }
        for (std::size_t i = 0; i < models.size(); ++i) {
            if (earlier[i].bytes && !earlier[i].differs) {
                continue;
            }
            models[i]->write_file(path_to_utf8(earlier[i].path));
        }
    } catch (...) {
        restore(earlier, replaced);
        remove_made_folders(made);
        throw;
    }

    for (std::size_t i = 0; i < models.size(); ++i) {
        const Entity_model& model = *models[i];
        const File_bytes none;
        Written_file file =
            written(model, path_to_utf8(earlier[i].path),
                    count_records(model, earlier[i].bytes ? *earlier[i].bytes : none));
        file.new_file = !earlier[i].bytes;
        result.files.push_back(std::move(file));
    }
    return result;
}

Job_result import_into(Image_session& session, const std::string& image_path,
                       const std::string& data_folder) {
    const Data_file_models from_folder = data_file_models();
    const Data_file_models in_image = data_file_models();
    const File_table table = load_file_table(session.disc(), session.source());
    Path_list inputs;
    for (const auto& model : from_folder) {
        inputs.push_back(data_file_in(data_folder, *model));
    }
    refuse_output_over_input(image_files(session.source()), inputs);

    // Every file is loaded and every extent read in full before anything is written, so a
    // missing file or an extent past the end of the image leaves the image as it was.
    for (const auto& model : from_folder) {
        load_data_file(*model, data_folder);
    }
    for (const auto& model : in_image) {
        model->read_from_image(session.disc(), table);
    }

    Job_result result;
    std::vector<Entity_model*> models;
    for (std::size_t i = 0; i < from_folder.size(); ++i) {
        Entity_model& model = *from_folder[i];
        const Entity_model& before = *in_image[i];
        // Only what fits into the extent reaches the image, and only that counts.
        const Record_count count = count_records(model, bytes_of(before), before.size);
        result.files.push_back(written(model, image_path, count));
        models.push_back(&model);
    }
    // Only sectors whose user bytes change are rewritten, with fresh EDC/ECC.
    In_place_sink(session.in_place_disc(), image_path)
        .apply(patch_from_models(session.disc(), models, table));
    session.finish();
    result.notice = session.notice();
    return result;
}

}  // namespace

Job_result export_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress, Image_form_table forms) {
    const Data_file_models models = data_file_models();
    Path_list images;
    std::optional<std::string> notice;
    {
        // Export only reads the image, so a read-only image can be exported; it is closed
        // before the folder is written.
        const Image_session session(image_path,
                                    {Image_access::read_only, Read_lock::none, progress}, forms);
        notice = session.notice();
        with_notice(notice, [&] {
            const File_table table = load_file_table(session.disc(), session.source());
            for (const auto& model : models) {
                model->read_from_image(session.disc(), table);
            }
        });
        images = image_files(session.source());
    }
    return with_notice(notice, [&] {
        Job_result result = export_models(models, images, data_folder);
        result.notice = notice;
        return result;
    });
}

Job_result import_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress, Image_form_table forms) {
    // Locked from here to the end of the job.
    Image_session session = open_session_for_writing(image_path, progress, forms);
    return with_notice(session.notice(),
                       [&] { return import_into(session, image_path, data_folder); });
}
