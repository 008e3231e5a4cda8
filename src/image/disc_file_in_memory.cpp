/*
 * Copies between the caller's span and the vector only after holds accepts the whole range, so a
 * refused transfer changes neither side; an empty span at the very end succeeds.
 */
#include "image/disc_file_in_memory.h"

#include <algorithm>

bool Disc_file_in_memory::read_at(uint64_t offset, std::span<uint8_t> out) const {
    if (!holds(offset, out.size())) {
        return false;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

bool Disc_file_in_memory::write_at(uint64_t offset, std::span<const uint8_t> in) {
    if (!holds(offset, in.size())) {
        return false;
    }
    std::copy(in.begin(), in.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}
