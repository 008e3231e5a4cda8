#include "randomizers/exp_multiplier.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr uint64_t reward_cap = 0xFFFF;

}  // namespace

void Exp_x_multiplier::randomize() {
    Enemy_set* records = enemy_set_model->get_data();
    for (uint32_t i = 0; i < enemy_set_model->count; ++i) {
        for (Vexling_enemy_set& slot : records[i].vexlings) {
            if (slot.id == 0) {
                continue;
            }
            // Indexed access: the rewards sit in a packed record.
            for (size_t k = 0; k < std::size(slot.rewards); ++k) {
                // 64-bit, so a large factor caps instead of wrapping around.
                const uint64_t product = uint64_t{slot.rewards[k]} * multiplier;
                slot.rewards[k] = static_cast<uint16_t>(std::min(product, reward_cap));
            }
        }
    }
}
