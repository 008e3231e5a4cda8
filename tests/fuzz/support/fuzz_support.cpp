/*
 * Stops a fuzz run through check when a promise fails, and gives the targets scratch files, cut-up
 * inputs and a bounds test for framed records. The first scratch_file call makes one folder for
 * the process, and later calls share it, so a second file of the same name replaces the first.
 * split_parts returns views into its input, which must outlive them. check_framing finds the
 * model's real type and tests its records against the buffer before it reads them.
 */
#include "support/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "image/data_models.h"

namespace fuzz {

namespace {

// Made on first use, removed when the process ends normally: a crash leaves it for a look.
class Scratch_folder {
  public:
    Scratch_folder() {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            // Without a usable temporary folder the scratch folder goes under the current one.
            base = ".";
        }
        // The process id keeps fuzzers that run side by side out of each other's files.
        path_ = base / ("krv-fuzz-" + std::to_string(::getpid()));
        // A folder that already exists is no error here, so one left by a crashed process with the
        // same id is used again.
        std::filesystem::create_directories(path_, error);
        check(!error, "the scratch folder can be made");
    }
    ~Scratch_folder() {
        std::error_code error;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::filesystem::path& scratch_folder() {
    static const Scratch_folder folder;
    return folder.path();
}

template <class Record>
bool lies_inside(const Entity_model& model, const void* first, uint32_t count) {
    const auto* start = model.buffer.get();
    const auto* at = static_cast<const uint8_t*>(first);
    // No records need no memory, so a null pointer passes when count is 0.
    if (count == 0) {
        return true;
    }
    // Divides the room left instead of multiplying count, which could overflow. With a size of
    // 100, a start at 20 and records of 40 bytes, 80 / 40 lets 2 records pass and refuses 3.
    return at >= start && static_cast<std::size_t>(at - start) <= model.size &&
           (model.size - static_cast<std::size_t>(at - start)) / sizeof(Record) >= count;
}

}  // namespace

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

std::filesystem::path scratch_file(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = scratch_folder() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so the check below also sees a write that failed late.
    file.close();
    check(static_cast<bool>(file), "the scratch file can be written");
    return path;
}

std::vector<std::string_view> split_parts(std::string_view input, std::size_t count) {
    std::vector<std::string_view> parts;
    // Stops one short of count, so further separators stay in the last part: with count 2, a, b
    // and c joined by separators give "a" and then b and c still joined.
    while (parts.size() + 1 < count) {
        const std::size_t at = input.find(part_separator);
        if (at == std::string_view::npos) {
            break;
        }
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + part_separator.size());
    }
    parts.push_back(input);
    parts.resize(count);
    return parts;
}

void check_framing(const Entity_model& model) {
    if (const auto* m = dynamic_cast<const Enemy_set_model*>(&model)) {
        check(lies_inside<Enemy_set>(model, m->data, m->count), "encounters inside the file");
    } else if (const auto* m = dynamic_cast<const Vexling_set_model*>(&model)) {
        check(lies_inside<Vexling_set>(model, m->data, m->count), "creatures inside the file");
    } else if (const auto* m = dynamic_cast<const Skill_set_model*>(&model)) {
        check(m->count == m->records.size(), "technique count");
        for (const Skill_set* record : m->records) {
            check(lies_inside<Skill_set>(model, record, 1), "technique inside the file");
            // Reads the record, so it has to come after the bounds check.
            check(record->marker == skill_marker, "technique marker");
        }
    } else if (const auto* m = dynamic_cast<const Modeldt0*>(&model)) {
        check(lies_inside<Model_set>(model, m->data, m->count), "models inside the file");
    } else if (const auto* m = dynamic_cast<const Data4000*>(&model)) {
        check(lies_inside<Domain_set>(model, m->data, m->count), "domains inside the file");
    }
}

}  // namespace fuzz
