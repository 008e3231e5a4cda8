// The patch a job's data-file models make on a disc, and the checks of their extents before it.
#pragma once

#include <vector>

#include "image/disc_file.h"
#include "image/disc_image.h"
#include "image/disc_patch.h"
#include "image/entity_model.h"

// The extents of the models, in ascending order of their file names: an empty one is skipped,
// one that ends past the disc gives "Cannot read the image: PATH", one that starts inside the
// executable region or overlaps an earlier one gives the damaged-table message. PATH is the
// table's image path.
void check_extents(const std::vector<const Entity_model*>& models, const File_table& table,
                   uint64_t disc_size);

// Checks the extents, then reads every model's extent and gives the runs whose bytes the
// model's buffer changes (a short buffer leaves the rest as it was), by offset.
// Only reads the disc. Throws the extent messages and "Cannot read the image: PATH".
Disc_patch patch_from_models(const Disc_file& disc, const std::vector<Entity_model*>& models,
                             const File_table& table);
