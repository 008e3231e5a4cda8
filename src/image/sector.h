// Raw CD sector geometry and in-place access to the user data of a run of sectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace raw_sector {
inline constexpr std::size_t size = 2352;
inline constexpr std::size_t sync_offset = 0;
inline constexpr std::size_t sync_size = 12;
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
}  // namespace raw_sector

static_assert(raw_sector::user_offset + raw_sector::user_size == raw_sector::tail_offset);
static_assert(raw_sector::tail_offset + raw_sector::tail_size == raw_sector::size);
static_assert(raw_sector::ecc_q_offset + raw_sector::ecc_q_size == raw_sector::size);

// A run of raw sectors as the image holds it and as a write would leave it.
struct Raw_run {
    uint64_t offset = 0;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

// Moves the 2048 user bytes of a run of raw sectors between the image and memory, with one
// read and (when writing) one write of the whole run. Written sectors whose user bytes changed get
// fresh EDC/ECC; every other raw byte stays as it was. image_path only names the image in
// the error messages.
class Sector {
  public:
    static Sector* instance();

    // Fills out (sectors * 2048 bytes) with the user data of the run starting at offset.
    // Throws "Cannot read the image: <path>" when the run cannot be read in full.
    void read_sectors(std::istream& image, uint64_t offset, uint16_t sectors, uint8_t* out,
                      const std::string& image_path) const;

    // The run as it is and as it becomes when its user data is replaced with the first in_size
    // bytes of in; user bytes past in_size keep the image's old bytes, bytes of in past
    // sectors * 2048 are ignored. Throws "Cannot read the image: <path>".
    Raw_run patch_sectors(std::istream& image, uint64_t offset, uint16_t sectors, const uint8_t* in,
                          std::size_t in_size, const std::string& image_path) const;

    // patch_sectors, then the changed run straight into the stream (no journal: the jobs write
    // through Image_writer). Nothing is written unless the whole run was read first.
    // Throws "Cannot read the image: <path>" or "Cannot write the image: <path>".
    void write_sectors(std::iostream& image, uint64_t offset, uint16_t sectors, const uint8_t* in,
                       std::size_t in_size, const std::string& image_path) const;

  private:
    Sector() = default;
};
