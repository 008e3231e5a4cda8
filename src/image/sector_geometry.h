// Where the bytes of a raw CD sector lie, and how the sectors of one image file follow each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace raw_sector {
inline constexpr std::size_t size = 2352;
inline constexpr std::size_t sync_offset = 0;
inline constexpr std::size_t sync_size = 12;
inline constexpr uint8_t sync_pattern[sync_size] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
inline constexpr std::size_t header_offset = 12;  // minute, second, frame (BCD), mode
inline constexpr std::size_t header_size = 4;
inline constexpr std::size_t mode_offset = 15;
inline constexpr std::size_t subheader_offset = 16;  // file, channel, submode, coding; twice
inline constexpr std::size_t submode_offset = 18;
inline constexpr std::size_t user_offset = 24;
inline constexpr std::size_t user_size = 2048;
inline constexpr std::size_t edc_offset = 2072;
inline constexpr std::size_t edc_size = 4;
inline constexpr std::size_t ecc_p_offset = 2076;
inline constexpr std::size_t ecc_p_size = 172;
inline constexpr std::size_t ecc_q_offset = 2248;
inline constexpr std::size_t ecc_q_size = 104;
inline constexpr std::size_t tail_offset = 2072;
inline constexpr std::size_t tail_size = 280;
inline constexpr uint8_t submode_form2 = 0x20;
// Some rippers store the 96 subchannel bytes after each 2352-byte sector.
inline constexpr std::size_t subchannel_size = 96;
}  // namespace raw_sector

// CD time: minutes, seconds and frames (one sector a frame), as cue sheets and sector headers
// write an address.
namespace cd_time {
inline constexpr uint32_t frames_per_second = 75;
inline constexpr uint32_t seconds_per_minute = 60;
}  // namespace cd_time

static_assert(raw_sector::user_offset + raw_sector::user_size == raw_sector::tail_offset);
static_assert(raw_sector::tail_offset + raw_sector::tail_size == raw_sector::size);
static_assert(raw_sector::ecc_q_offset + raw_sector::ecc_q_size == raw_sector::size);

// The geometry of one image file, as a disc reader holds it: sector n of the data track starts at
// first_sector_offset + n * stride, and its user data lies user_offset bytes into the sector.
struct Sector_geometry {
    std::size_t stride = raw_sector::size;
    std::size_t user_offset = raw_sector::user_offset;
    // Where the data track starts in the file (a track after others in a one-file image).
    uint64_t first_sector_offset = 0;

    constexpr uint64_t sector_offset(uint64_t lba) const {
        return first_sector_offset + lba * stride;
    }
    constexpr uint64_t run_bytes(uint64_t sectors) const { return sectors * stride; }
    bool operator==(const Sector_geometry&) const = default;
};

inline constexpr Sector_geometry raw_2352_geometry{};
// Subchannel bytes follow the sector and are never changed.
inline constexpr Sector_geometry raw_2448_geometry{raw_sector::size + raw_sector::subchannel_size,
                                                   raw_sector::user_offset, 0};
