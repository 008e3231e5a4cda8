// In-place access to the user data of a run of raw sectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/disc_file.h"
#include "image/disc_file_on_disk.h"
#include "image/sector_geometry.h"

// A run of raw sectors as the image holds it and as a write would leave it.
struct Raw_run {
    uint64_t offset = 0;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

// Throws "Cannot read the image: <path>" unless the run of sectors starting at offset ends inside
// the image, so that a damaged file table costs no memory before its message.
void require_run_inside(const Disc_file& image, uint64_t offset, uint16_t sectors,
                        const std::string& image_path, const Sector_geometry& geometry);

// Moves the 2048 user bytes of a run of raw sectors between the image and memory, with one
// read and (when writing) one write of the whole run. Written sectors whose user bytes changed get
// fresh EDC/ECC; every other raw byte (subchannel bytes included) stays as it was. offset is the
// byte offset of the run's first sector; geometry says how the sectors lie from there.
// image_path only names the image in the error messages.
class Sector {
  public:
    static Sector* instance();

    // Fills out (sectors * 2048 bytes) with the user data of the run starting at offset.
    // Throws "Cannot read the image: <path>" when the run cannot be read in full.
    void read_sectors(const Disc_file& image, uint64_t offset, uint16_t sectors, uint8_t* out,
                      const std::string& image_path,
                      const Sector_geometry& geometry = raw_2352_geometry) const;

    // The run as it is and as it becomes when its user data is replaced with the first in_size
    // bytes of in; user bytes past in_size keep the image's old bytes, bytes of in past
    // sectors * 2048 are ignored. Throws "Cannot read the image: <path>".
    Raw_run patch_sectors(const Disc_file& image, uint64_t offset, uint16_t sectors,
                          const uint8_t* in, std::size_t in_size, const std::string& image_path,
                          const Sector_geometry& geometry = raw_2352_geometry) const;

    // patch_sectors, then the changed run written into the image, the in-place write (the
    // undo journal around it is the caller's). Nothing is written unless the whole run was
    // read first. Throws "Cannot read the image: <path>" or "Cannot write the image: <path>".
    void write_sectors(Disc_file_on_disk& image, uint64_t offset, uint16_t sectors,
                       const uint8_t* in, std::size_t in_size, const std::string& image_path,
                       const Sector_geometry& geometry = raw_2352_geometry) const;

  private:
    Sector() = default;
};
