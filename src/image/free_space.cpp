/*
 * Rounds planned files up to whole blocks and compares their sum with the blocks available in a
 * folder's file system.
 */
#include "image/free_space.h"

#include <stdexcept>

#include "image/image_errors.h"
#include "platform/files.h"

uint64_t bytes_in_blocks(const std::vector<uint64_t>& file_sizes, uint64_t block_size) {
    const uint64_t block = block_size == 0 ? 1 : block_size;
    uint64_t blocks = 0;
    for (const uint64_t size : file_sizes) {
        // Each file rounds up alone: with 4096-byte blocks, sizes 1 and 4097 take 1 + 2 = 3
        // blocks, and an empty file takes none.
        blocks += size / block + (size % block != 0 ? 1 : 0);
    }
    return blocks * block;
}

void require_free_space(const std::filesystem::path& folder,
                        const std::vector<uint64_t>& file_sizes, const std::string& shown) {
    const std::optional<Free_blocks> room = free_blocks(folder);
    if (!room) {
        return;
    }
    const uint64_t needed = bytes_in_blocks(file_sizes, room->block_size);
    // needed is a multiple of the block size, so the division is exact; an exact fit passes.
    if (room->available < needed / room->block_size) {
        throw std::runtime_error(free_space_message(shown, needed));
    }
}
