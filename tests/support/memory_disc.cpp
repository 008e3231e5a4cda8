/*
 * Copies a range out of the in-memory disc, or refuses it whole.
 */
#include "support/memory_disc.h"

#include <algorithm>

bool Memory_disc::read_at(uint64_t offset, std::span<uint8_t> out) const {
    // Comparing with the bytes left, instead of adding offset and size, cannot overflow.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
        return false;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}
