// Export and import: the five data files between the image and the DATAFILE folder.
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "image/data_models.h"
#include "image/disc_image.h"
#include "image/image_errors.h"
#include "image/image_session.h"
#include "image/paths.h"
#include "jobs/data_file_models.h"
#include "jobs/jobs.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string key_of(const Entity_model& model) {
    return std::string("\\") + model.file_name();
}

std::string folder_file(const std::string& folder, const Entity_model& model) {
    return path_to_utf8(data_file_path(folder, key_of(model)));
}

// Where the model's records lie in its buffer: offset and length of each.
std::vector<std::pair<std::size_t, std::size_t>> record_spans(const Entity_model& model) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const uint8_t* start = model.buffer.get();
    const auto table = [&](const void* first, std::size_t length) {
        const auto offset = static_cast<std::size_t>(static_cast<const uint8_t*>(first) - start);
        for (std::size_t i = 0; i < model.count; ++i) {
            spans.emplace_back(offset + i * length, length);
        }
    };
    if (const auto* enemies = dynamic_cast<const Enemy_set_model*>(&model)) {
        table(enemies->data, sizeof(Enemy_set));
    } else if (const auto* vexlings = dynamic_cast<const Vexling_set_model*>(&model)) {
        table(vexlings->data, sizeof(Vexling_set));
    } else if (const auto* models = dynamic_cast<const Modeldt0*>(&model)) {
        table(models->data, sizeof(Model_set));
    } else if (const auto* domains = dynamic_cast<const Data4000*>(&model)) {
        table(domains->data, sizeof(Domain_set));
    } else if (const auto* skills = dynamic_cast<const Skill_set_model*>(&model)) {
        for (const Skill_set* record : skills->records) {
            spans.emplace_back(
                static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(record) - start),
                sizeof(Skill_set));
        }
    }
    return spans;
}

// Records of the written model whose bytes differ from what the target held before. Only the
// first written_size bytes reach the target; a byte the target did not have counts as changed.
uint32_t changed_records(const Entity_model& written, std::span<const uint8_t> before,
                         std::size_t written_size) {
    const uint8_t* after = written.buffer.get();
    uint32_t changed = 0;
    for (const auto& [offset, length] : record_spans(written)) {
        const std::size_t end = std::min(offset + length, written_size);
        for (std::size_t i = offset; i < end; ++i) {
            if (i >= before.size() || before[i] != after[i]) {
                ++changed;
                break;
            }
        }
    }
    return changed;
}

Written_file written(const Entity_model& model, const std::string& where, uint32_t changed) {
    Written_file file;
    file.name = model.file_name();
    file.path = path_from_utf8(where);
    file.records = model.count;
    file.changed_records = changed;
    return file;
}

// A folder file as it was before the export, so that a failed export can put it back.
struct Previous_file {
    std::string path;
    bool existed = false;
    std::optional<Bytes> bytes;  // none: the file did not exist or could not be read
};

Previous_file previous_file(const std::string& path) {
    Previous_file previous{path, false, std::nullopt};
    const std::filesystem::path file = path_from_utf8(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    previous.existed = std::filesystem::exists(status);
    if (!std::filesystem::is_regular_file(status)) {
        return previous;
    }
    std::ifstream stream(file, std::ios::binary);
    if (stream.is_open()) {
        previous.bytes.emplace(std::istreambuf_iterator<char>(stream),
                               std::istreambuf_iterator<char>());
        if (stream.bad()) {
            previous.bytes.reset();
        }
    }
    return previous;
}

// Puts the files an export touched back as they were; best effort, the export's own error is
// what the user sees.
void restore(const std::vector<Previous_file>& replaced) {
    for (const auto& previous : replaced) {
        const std::filesystem::path file = path_from_utf8(previous.path);
        std::error_code error;
        if (!previous.existed) {
            std::filesystem::remove(file, error);
            continue;
        }
        if (!previous.bytes) {
            continue;
        }
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(previous.bytes->data()),
                     static_cast<std::streamsize>(previous.bytes->size()));
    }
}

}  // namespace

Job_result export_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress) {
    const Data_file_models models = data_file_models();
    {
        // Export only reads the image, so a read-only image can be exported.
        const Image_session session(image_path, Image_access::read_only, progress);
        std::fstream image;
        open_krv_bin(image, session.source(), Image_access::read_only);
        const File_table table = load_file_table(image, session.source());
        for (const auto& model : models) {
            model->read_from_image(image, table);
        }
    }

    // A failed export leaves the folder as it was: every file it replaced is put back.
    Job_result result;
    std::vector<Previous_file> replaced;
    try {
        for (const auto& model : models) {
            Previous_file previous = previous_file(folder_file(data_folder, *model));
            const uint32_t changed = previous.bytes
                                         ? changed_records(*model, *previous.bytes, model->size)
                                         : model->count;
            const std::string path = previous.path;
            replaced.push_back(std::move(previous));
            model->write_file(path);
            result.files.push_back(written(*model, path, changed));
        }
    } catch (...) {
        restore(replaced);
        throw;
    }
    return result;
}

Job_result import_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress) {
    const Data_file_models from_folder = data_file_models();
    const Data_file_models in_image = data_file_models();
    Image_session session(image_path, Image_access::read_write, progress);
    std::fstream image;
    open_krv_bin(image, session.source(), Image_access::read_write);
    const File_table table = load_file_table(image, session.source());

    // Every file is loaded and every extent read in full before anything is written, so a
    // missing file or an extent past the end of the image leaves the image as it was.
    for (const auto& model : from_folder) {
        model->read_file(folder_file(data_folder, *model));
    }
    for (const auto& model : in_image) {
        model->read_from_image(image, table);
    }

    Job_result result;
    for (std::size_t i = 0; i < from_folder.size(); ++i) {
        Entity_model& model = *from_folder[i];
        const Entity_model& before = *in_image[i];
        const uint32_t changed = changed_records(model, {before.buffer.get(), before.size},
                                                 std::min<std::size_t>(model.size, before.size));
        // Only sectors whose user bytes change are rewritten, with fresh EDC/ECC.
        model.write_to_image(image, table);
        result.files.push_back(written(model, image_path, changed));
    }
    image.close();
    if (image.fail()) {
        throw std::runtime_error(cannot_write_image_message(image_path));
    }
    session.finish();
    return result;
}
