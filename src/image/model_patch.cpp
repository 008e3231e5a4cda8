/*
 * Turns a job's models into a patch, a list of old and new bytes by disc offset, and writes
 * nothing itself. patch_from_models has check_extents pass the whole table first, so no model
 * reads the disc at an extent that is out of range or shared. Each model then yields one run, and
 * the runs that change something are sorted by offset for the sink that applies them.
 */
#include "image/model_patch.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "image/image_errors.h"

namespace {

// End of the executable region: no data file may start before it.
constexpr uint64_t first_data_sector =
    uint64_t{disc_layout::executable_first_sector} + disc_layout::executable_sectors;

// Takes the vector by value, so the sort leaves the caller's order alone. The order decides which
// model an error names.
std::vector<const Entity_model*> by_name(std::vector<const Entity_model*> models) {
    std::sort(models.begin(), models.end(), [](const Entity_model* a, const Entity_model* b) {
        return std::strcmp(a->file_name(), b->file_name()) < 0;
    });
    return models;
}

}  // namespace

void check_extents(const std::vector<const Entity_model*>& models, const File_table& table,
                   uint64_t disc_size) {
    struct Extent {
        uint64_t first;
        uint64_t last;
    };
    std::vector<Extent> checked;
    for (const Entity_model* model : by_name(models)) {
        const uint16_t index = model->get_index();
        const uint64_t sectors = table.sectors[index];
        if (sectors == 0) {
            continue;
        }
        // Both ends are inclusive: lba 500 with 3 sectors gives 500 to 502. Empty extents are
        // skipped above because the - 1 would put their last sector before their first.
        const Extent extent{table.lba[index], uint64_t{table.lba[index]} + sectors - 1};
        if (table.offset(index) + table.geometry.run_bytes(sectors) > disc_size) {
            throw std::runtime_error(cannot_read_image_message(table.image_path));
        }
        // Ranges that share a single sector overlap: 500 to 502 clashes with 502 to 504 but not
        // with 503 to 505.
        const bool overlaps = std::any_of(checked.begin(), checked.end(), [&](const Extent& e) {
            return extent.first <= e.last && e.first <= extent.last;
        });
        if (extent.first < first_data_sector || overlaps) {
            throw std::runtime_error(damaged_file_table_message(
                table.image_path, model->file_name(), extent.first, extent.last));
        }
        checked.push_back(extent);
    }
}

Disc_patch patch_from_models(const Disc_file& disc, const std::vector<Entity_model*>& models,
                             const File_table& table) {
    check_extents(std::vector<const Entity_model*>(models.begin(), models.end()), table,
                  disc.size());
    Disc_patch patch;
    patch.geometry = table.geometry;
    patch.disc_size = disc.size();
    for (Entity_model* model : models) {
        Raw_run run = model->patch_in_image(disc, table);
        // A run is kept or dropped whole; one that would rewrite identical bytes never reaches a
        // sink.
        if (run.before != run.after) {
            patch.runs.push_back(std::move(run));
        }
    }
    // The extents do not overlap (checked above), so ordering by offset is all a sink needs.
    std::sort(patch.runs.begin(), patch.runs.end(),
              [](const Raw_run& a, const Raw_run& b) { return a.offset < b.offset; });
    return patch;
}
