/*
 * Assembles one Mode 2 Form 1 sector in the caller's buffer: clears it, lays in sync, address,
 * subheader and user bytes, and computes the error codes last, since they are derived from bytes
 * that must already be in place.
 */
#include "image/raw_sector_builder.h"

#include <cstring>

#include "image/edc_ecc.h"
#include "image/sector_geometry.h"

namespace {

using cd_time::frames_per_second;
using cd_time::seconds_per_minute;
constexpr std::size_t subheader_copy_size = 4;

// Packs two decimal digits into one byte, tens in the high half: 59 becomes 0x59. Holds for values
// up to 99.
uint8_t bcd(uint32_t value) {
    return static_cast<uint8_t>((value / 10) << 4 | (value % 10));
}

}  // namespace

void put_sector_address(uint8_t* raw, uint32_t lba) {
    // Sector 0 becomes frame 150, stored as 00:02:00; sector 4500 becomes frame 4650, stored as
    // 01:02:00.
    const uint32_t frames = lba + raw_sector::lead_in_frames;
    raw[raw_sector::header_offset] = bcd(frames / (frames_per_second * seconds_per_minute));
    raw[raw_sector::header_offset + 1] = bcd(frames / frames_per_second % seconds_per_minute);
    raw[raw_sector::header_offset + 2] = bcd(frames % frames_per_second);
    raw[raw_sector::mode_offset] = raw_sector::mode2;
}

void build_raw_sector(uint8_t* raw, uint32_t lba, const uint8_t* user, uint8_t submode) {
    std::memset(raw, 0, raw_sector::size);
    std::memcpy(raw + raw_sector::sync_offset, raw_sector::sync_pattern, raw_sector::sync_size);
    put_sector_address(raw, lba);
    // File number, channel, submode, coding information; stored twice.
    const uint8_t subheader[subheader_copy_size] = {0, 0, submode, 0};
    std::memcpy(raw + raw_sector::subheader_offset, subheader, subheader_copy_size);
    std::memcpy(raw + raw_sector::subheader_offset + subheader_copy_size, subheader,
                subheader_copy_size);
    std::memcpy(raw + raw_sector::user_offset, user, raw_sector::user_size);
    edc_ecc::regenerate_mode2_form1(raw);
}
