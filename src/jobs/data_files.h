// Where a randomize job takes the five data files from: a folder, or, with none, the disc
// itself (as export reads them, so the pick is the clean image).
#pragma once

#include <string>

#include "image/disc_file.h"
#include "image/disc_image.h"
#include "image/entity_model.h"
#include "jobs/output_guard.h"

class Data_files {
  public:
    // The folder as UTF-8 text.
    explicit Data_files(std::string folder) : folder_(std::move(folder)) {}
    // The extents the table gives; disc and table must outlive this.
    Data_files(const Disc_file& disc, const File_table& table) : disc_(&disc), table_(&table) {}

    // Loads the model's file. Throws the file's messages (folder) or the image's (disc).
    void load(Entity_model& model) const;
    // Where the model's file lies in the folder; empty for a disc.
    std::filesystem::path file_of(const Entity_model& model) const;
    bool from_disc() const { return disc_ != nullptr; }

  private:
    std::string folder_;
    const Disc_file* disc_ = nullptr;
    const File_table* table_ = nullptr;
};
