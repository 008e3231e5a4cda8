#include "raw_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/raw_sector_builder.h"

namespace sample {
namespace {

// Sectors written per block of the padding, to keep the number of writes small.
constexpr std::size_t padding_block_sectors = 256;

bool has_subchannel(const Sector_geometry& geometry) {
    return geometry.stride > raw_sector::size;
}

}  // namespace

void make_subchannel(uint8_t* sub, uint32_t lba) {
    for (std::size_t i = 0; i < raw_sector::subchannel_size; ++i) {
        sub[i] = static_cast<uint8_t>(lba * 13 + i * 5 + 1);
    }
}

bool write_raw_image(std::ostream& out, const Sample_disc& disc, const Sector_geometry& geometry) {
    const bool with_subchannel = has_subchannel(geometry);
    std::vector<uint8_t> raw(geometry.stride);
    uint32_t lba = 0;
    for (const auto& sector : disc.sectors) {
        build_raw_sector(raw.data(), lba, sector.user.data(), sector.submode);
        if (with_subchannel) {
            make_subchannel(raw.data() + raw_sector::size, lba);
        }
        ++lba;
        out.write(reinterpret_cast<const char*>(raw.data()),
                  static_cast<std::streamsize>(raw.size()));
    }
    if (lba >= disc.total_sectors) {
        return static_cast<bool>(out);
    }
    if (disc.sparse_padding) {
        // The last byte written makes the length; the system keeps the rest as a hole.
        const uint64_t end = uint64_t{disc.total_sectors} * geometry.stride;
        out.seekp(static_cast<std::streamoff>(end - 1));
        out.put('\0');
        return static_cast<bool>(out);
    }
    // Padding sectors differ only in their address (and subchannel), which neither EDC nor ECC
    // covers in Mode 2, so one sector's codes serve them all.
    const std::vector<uint8_t> zero_user(raw_sector::user_size, 0);
    std::vector<uint8_t> block(padding_block_sectors * geometry.stride);
    build_raw_sector(block.data(), lba, zero_user.data(), submode_data);
    for (std::size_t k = 1; k < padding_block_sectors; ++k) {
        std::memcpy(block.data() + k * geometry.stride, block.data(), raw_sector::size);
    }
    while (lba < disc.total_sectors && out) {
        const std::size_t count =
            std::min<std::size_t>(padding_block_sectors, disc.total_sectors - lba);
        for (std::size_t k = 0; k < count; ++k) {
            uint8_t* sector = block.data() + k * geometry.stride;
            put_sector_address(sector, lba + static_cast<uint32_t>(k));
            if (with_subchannel) {
                make_subchannel(sector + raw_sector::size, lba + static_cast<uint32_t>(k));
            }
        }
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(count * geometry.stride));
        lba += static_cast<uint32_t>(count);
    }
    return static_cast<bool>(out);
}

}  // namespace sample
