#include "randomizers/tech_particles.h"

#include <algorithm>
#include <unordered_set>

#include "randomizers/tech_exceptions.h"

bool check_launch_duplication(const std::vector<Tech_model>& blocks, const Skill_set* record) {
    return std::find(blocks.begin(), blocks.end(), record->launch) != blocks.end();
}

namespace {

struct Block_hash {
    std::size_t operator()(const Tech_model& block) const {
        // FNV-1a over the 24 bytes; bytes, since a packed block's words may be misaligned.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
        uint64_t hash = 14695981039346656037ull;
        for (std::size_t k = 0; k < sizeof(Tech_model); ++k) {
            hash = (hash ^ bytes[k]) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

}  // namespace

void Tech_particles_randomizer::randomize() {
    const Exception_skill_set exceptions = get_exception_skill_set2(exception_config);
    const std::vector<Skill_set*>& all_records = *skill_set_model->get_data();
    const std::size_t count = std::min<std::size_t>(skill_set_model->count, all_records.size());

    // Every block is collected before any record changes; exceptions lend none. The hash
    // set answers check_launch_duplication without scanning the list for every record.
    std::vector<Tech_model> blocks;
    std::unordered_set<Tech_model, Block_hash> collected;
    for (std::size_t i = 0; i < count; ++i) {
        const Skill_set* record = all_records[i];
        if (!is_exception(exceptions, record->id) && collected.insert(record->launch).second) {
            blocks.push_back(record->launch);
        }
    }

    random.reseed();
    if (blocks.empty()) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = static_cast<std::size_t>(random.source_a.rand()) % blocks.size();
        all_records[i]->launch = blocks[r];
    }
}
