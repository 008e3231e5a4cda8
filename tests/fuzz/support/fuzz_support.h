// What the fuzz targets share: files for the readers that only take a path, inputs that hold
// several files, data-file models filled straight from bytes, and the checks that end a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "image/entity_model.h"

namespace fuzz {

// Ends the run as a finding (libFuzzer saves the input) when what must hold does not.
void check(bool holds, const char* what);

// The input as text, bytes unchanged.
inline std::string_view as_text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A file named name in this process's own scratch folder, holding bytes; rewritten by every
// call. The folder is removed when the process ends normally.
std::filesystem::path scratch_file(const std::string& name, std::string_view bytes);

// Between the files of an input that holds several: a text line that data hardly ever hold,
// which the seed script writes with printf and the dictionaries carry.
inline constexpr std::string_view part_separator = "\n--KRV-PART--\n";

// The input cut at every separator; always exactly count parts, the missing ones empty and the
// last one holding whatever follows.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t count);

// A data-file model whose bytes come from memory instead of the folder or the image.
template <class Model>
class Bytes_model : public Model {
  public:
    void load(std::string_view bytes) {
        this->allocate(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty()) {
            std::memcpy(this->buffer.get(), bytes.data(), bytes.size());
        }
        this->normalize_size();
    }
};

// The records a model framed lie whole inside its buffer.
void check_framing(const Entity_model& model);

}  // namespace fuzz
