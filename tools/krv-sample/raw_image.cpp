#include "raw_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/edc_ecc.h"
#include "image/sector.h"

namespace sample {
namespace {

constexpr uint8_t sync_pattern[raw_sector::sync_size] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// The first data track starts two seconds (150 frames) into the disc.
constexpr uint32_t lead_in_frames = 150;
constexpr uint32_t frames_per_second = 75;
constexpr uint32_t seconds_per_minute = 60;
constexpr uint8_t mode2 = 2;
// Sectors written per block of the padding, to keep the number of writes small.
constexpr std::size_t padding_block_sectors = 256;

uint8_t bcd(uint32_t value) {
    return static_cast<uint8_t>((value / 10) << 4 | (value % 10));
}

void put_header(uint8_t* raw, uint32_t lba) {
    const uint32_t frames = lba + lead_in_frames;
    raw[raw_sector::header_offset] = bcd(frames / (frames_per_second * seconds_per_minute));
    raw[raw_sector::header_offset + 1] = bcd(frames / frames_per_second % seconds_per_minute);
    raw[raw_sector::header_offset + 2] = bcd(frames % frames_per_second);
    raw[raw_sector::mode_offset] = mode2;
}

}  // namespace

void make_raw_sector(uint8_t* raw, uint32_t lba, const uint8_t* user, uint8_t submode) {
    std::memset(raw, 0, raw_sector::size);
    std::memcpy(raw + raw_sector::sync_offset, sync_pattern, sizeof sync_pattern);
    put_header(raw, lba);
    // File number, channel, submode, coding information; stored twice.
    const uint8_t subheader[4] = {0, 0, submode, 0};
    std::memcpy(raw + raw_sector::subheader_offset, subheader, sizeof subheader);
    std::memcpy(raw + raw_sector::subheader_offset + 4, subheader, sizeof subheader);
    std::memcpy(raw + raw_sector::user_offset, user, raw_sector::user_size);
    edc_ecc::regenerate_mode2_form1(raw);
}

bool write_raw_image(std::ostream& out, const Sample_disc& disc) {
    std::vector<uint8_t> raw(raw_sector::size);
    uint32_t lba = 0;
    for (const auto& sector : disc.sectors) {
        make_raw_sector(raw.data(), lba++, sector.user.data(), sector.submode);
        out.write(reinterpret_cast<const char*>(raw.data()),
                  static_cast<std::streamsize>(raw.size()));
    }
    if (lba >= disc.total_sectors) {
        return static_cast<bool>(out);
    }
    // Padding sectors differ only in their address, which neither EDC nor ECC covers in
    // Mode 2, so one sector's codes serve them all.
    const std::vector<uint8_t> zero_user(raw_sector::user_size, 0);
    std::vector<uint8_t> block(padding_block_sectors * raw_sector::size);
    make_raw_sector(block.data(), lba, zero_user.data(), submode_data);
    for (std::size_t k = 1; k < padding_block_sectors; ++k) {
        std::memcpy(block.data() + k * raw_sector::size, block.data(), raw_sector::size);
    }
    while (lba < disc.total_sectors && out) {
        const std::size_t count =
            std::min<std::size_t>(padding_block_sectors, disc.total_sectors - lba);
        for (std::size_t k = 0; k < count; ++k) {
            put_header(block.data() + k * raw_sector::size, lba + static_cast<uint32_t>(k));
        }
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(count * raw_sector::size));
        lba += static_cast<uint32_t>(count);
    }
    return static_cast<bool>(out);
}

}  // namespace sample
