// Room for new files beside an image, counted in the file system's blocks: a file of n bytes
// takes whole blocks, so a disk too full for them gets the free-space message before anything
// is written, never a failed write half-way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What files of these sizes take on a file system of block_size: each a whole number of blocks.
uint64_t bytes_in_blocks(const std::vector<uint64_t>& file_sizes, uint64_t block_size);

// Throws "Not enough free space beside "SHOWN": N MB needed." when the file system of folder has
// no room for files of these sizes; a system that does not tell its room passes.
void require_free_space(const std::filesystem::path& folder,
                        const std::vector<uint64_t>& file_sizes, const std::string& shown);
