// The map of a CHD: where each hunk's bytes lie and how they are stored. A CHD whose first
// compressor is none has a plain map of hunk offsets; any other has the compressed map, whose
// kinds are Huffman-coded and whose decoded entries a CRC-16 checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/chd_bytes.h"
#include "image/chd_header.h"

struct Chd_hunk {
    enum class Kind : uint8_t {
        compressed,    // with the header's compressor `codec`
        uncompressed,  // hunk_bytes stored as they are
        zeros,         // a plain map's hunk that was never written
    };
    Kind kind = Kind::zeros;
    uint8_t codec = 0;
    bool has_crc = false;  // the compressed map's hunks carry a CRC-16 of their bytes
    uint16_t crc = 0;
    uint32_t length = 0;  // of the stored bytes
    uint64_t offset = 0;  // in the file
    // The hunk whose stored bytes these are: itself, or the one it is a copy of.
    uint64_t stored_as = 0;
};

// One entry per hunk, copies of other hunks resolved to what they copy. Throws the
// damaged-map message for a map that cannot be read, decoded or checked, and the parent
// message for a hunk of a parent CHD.
std::vector<Chd_hunk> read_chd_map(const Chd_bytes& source, const Chd_header& header,
                                   const std::string& path);

// CRC-16 (CCITT, starting at 0xFFFF) as CHD's map and hunks are checked with.
uint16_t chd_crc16(std::span<const uint8_t> bytes);
