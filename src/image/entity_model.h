// A data file held in memory: its bytes, its place in the image and its record count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/disc_file.h"
#include "image/disc_image.h"
#include "image/sector.h"

class Entity_model {
  public:
    Entity_model() = default;
    Entity_model(const Entity_model&) = delete;
    Entity_model& operator=(const Entity_model&) = delete;

    // Loads buffer from path and frames the records. Throws "Cannot open the file: <path>" or
    // the not-a-regular-file message.
    virtual void read_file();
    // Writes buffer to path, replacing the file whole (temporary file and rename). Throws
    // "Cannot open the file: <path>", or "Cannot write the file: <path>" when the bytes do not
    // all reach the disk; the old file then stays.
    virtual void write_file() const;
    virtual ~Entity_model() = default;
    virtual void read_file(const std::string& path) = 0;
    virtual void write_file(const std::string& path) = 0;
    // Finds the records and sets count.
    virtual void normalize_size() = 0;
    virtual uint16_t get_index() const = 0;
    // The file's name in the folder and on the disc ("ENEMYSET.BIN").
    virtual const char* file_name() const = 0;

    // Fills the model with the whole extent of its file in the image.
    void read_from_image(const Disc_file& image, const File_table& table);
    // The file's extent as it is and as the buffer makes it; a short buffer leaves the rest
    // as it was. A Patch_sink writes the result.
    Raw_run patch_in_image(const Disc_file& image, const File_table& table);
    // Stores the buffer into the file's extent of the image, without journal or lock.
    void write_to_image(Disc_file_on_disk& image, const File_table& table);

    uint64_t offset = 0;
    uint16_t sectors = 0;
    uint32_t size = 0;
    uint32_t count = 0;
    std::string path;
    std::unique_ptr<uint8_t[]> buffer;

  protected:
    // Allocates buffer with size bytes.
    void allocate(uint32_t new_size);
};

// Implements the two path-taking operations in terms of the path-less ones.
class Entity_model_with_path : public Entity_model {
  public:
    using Entity_model::read_file;
    using Entity_model::write_file;
    void read_file(const std::string& new_path) override {
        path = new_path;
        Entity_model::read_file();
    }
    void write_file(const std::string& new_path) override {
        path = new_path;
        Entity_model::write_file();
    }
};
