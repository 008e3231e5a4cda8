/*
 * Builds a whole CHD in memory, front to back. The tracks are first flattened into 2448-byte
 * frames; then come the header and metadata, and each hunk is compressed and appended while its
 * length and CRC are kept for the map, which is written last. The map's position is known only at
 * that point, so its header field is filled in late. Byte-sized integers go in big-endian through
 * put and append, and Bit_writer packs the map's bit fields.
 */
#include "support/chd_writer.h"

#include <zstd.h>

#include <cstring>
#include <stdexcept>

#include "image/chd_map.h"
#include "image/edc_ecc.h"
#include "image/sector_geometry.h"

namespace krv_test {
namespace {

constexpr std::size_t frame_bytes = 2448;
constexpr std::size_t sector_bytes = 2352;
constexpr std::size_t subcode_bytes = 96;

// Big-endian, into bytes that must already exist: at() throws past the end. Bits of value above
// size bytes are dropped. Value 5 in 4 bytes becomes 00 00 00 05.
void put(Bytes& bytes, std::size_t at, uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    }
}

void append(Bytes& bytes, uint64_t value, std::size_t size) {
    bytes.resize(bytes.size() + size);
    put(bytes, bytes.size() - size, value, size);
}

Bytes zstd_of(const Bytes& in) {
    // The bound is the worst case for this input size, so a lack of room cannot make the
    // compression fail; the buffer is cut to the real size afterwards.
    Bytes out(ZSTD_compressBound(in.size()));
    const std::size_t size = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3);
    if (ZSTD_isError(size)) {
        throw std::runtime_error("zstd cannot compress");
    }
    out.resize(size);
    return out;
}

// chdman takes a sector's sync and ECC out when they are what a drive would write.
bool sync_and_ecc_sound(const uint8_t* sector) {
    if (std::memcmp(sector, raw_sector::sync_pattern, raw_sector::sync_size) != 0) {
        return false;
    }
    uint8_t copy[sector_bytes];
    std::memcpy(copy, sector, sector_bytes);
    // Recomputing on a copy leaves the caller's sector alone; one differing byte makes the sector
    // unsound, and it is then stored in full.
    edc_ecc::regenerate_ecc(copy);
    return std::memcmp(copy, sector, sector_bytes) == 0;
}

// One hunk as cdzs stores it: ECC map, length of the sector stream, sector stream, subcode.
Bytes cdzs_hunk(const uint8_t* hunk, std::size_t frames) {
    Bytes ecc_map((frames + 7) / 8, 0);
    Bytes sectors(frames * sector_bytes);
    Bytes subcode(frames * subcode_bytes);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        uint8_t* sector = sectors.data() + frame * sector_bytes;
        std::memcpy(sector, hunk + frame * frame_bytes, sector_bytes);
        std::memcpy(subcode.data() + frame * subcode_bytes,
                    hunk + frame * frame_bytes + sector_bytes, subcode_bytes);
        if (sync_and_ecc_sound(sector)) {
            // One bit per frame, lowest bit first: frame 10 sets bit 2 of byte 1.
            ecc_map[frame / 8] |= static_cast<uint8_t>(1 << (frame % 8));
            // The fields are zeroed, not cut out, so every sector keeps its 2352 bytes and its
            // place in the stream. The bit set above is what tells a reader to rebuild them.
            std::memset(sector, 0, raw_sector::sync_size);
            std::memset(sector + raw_sector::ecc_p_offset, 0,
                        raw_sector::ecc_p_size + raw_sector::ecc_q_size);
        }
    }
    const Bytes sector_stream = zstd_of(sectors);
    const Bytes subcode_stream = zstd_of(subcode);
    Bytes out = ecc_map;
    // The length field's width follows from the uncompressed hunk size: 8 frames make 19584 bytes
    // and take 2 bytes, 27 frames make 66096 and take 3.
    append(out, sector_stream.size(), frames * frame_bytes < 65536 ? 2 : 3);
    out.insert(out.end(), sector_stream.begin(), sector_stream.end());
    out.insert(out.end(), subcode_stream.begin(), subcode_stream.end());
    return out;
}

// Bits most significant first, as the compressed map holds them.
class Bit_writer {
  public:
    void put(uint64_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            // A new zero byte starts when the last one is full, so fields may cross byte
            // boundaries and unused bits at the end stay 0. Putting 4 in 4 bits twice gives 0x44.
            if (used_ % 8 == 0) {
                bytes_.push_back(0);
            }
            if ((value >> i) & 1) {
                bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
            }
            ++used_;
        }
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    uint64_t used_ = 0;
};

}  // namespace

Bytes write_cdzs_chd(const std::vector<Chd_track_source>& tracks, uint32_t frames_per_hunk) {
    // The disc's frames in the CHD's order: audio big-endian, each track padded to 4 frames.
    Bytes frames;
    for (const auto& track : tracks) {
        const bool audio = track.metadata.find("TYPE:AUDIO") != std::string::npos;
        // Whole frames only: bytes of an incomplete last frame are left out.
        const std::size_t count = track.bin.size() / sector_bytes;
        // Rounds up to a multiple of 4: 5 frames become 8, and 8 stay 8.
        const std::size_t padded = (count + 3) / 4 * 4;
        for (std::size_t frame = 0; frame < padded; ++frame) {
            // Starting from zeros leaves the 96 subcode bytes empty, and padding frames entirely
            // zero.
            Bytes bytes(frame_bytes, 0);
            if (frame < count) {
                std::memcpy(bytes.data(), track.bin.data() + frame * sector_bytes, sector_bytes);
            }
            for (std::size_t i = 0; audio && i < sector_bytes; i += 2) {
                std::swap(bytes[i], bytes[i + 1]);
            }
            frames.insert(frames.end(), bytes.begin(), bytes.end());
        }
    }
    const std::size_t hunk_bytes = frames_per_hunk * frame_bytes;
    // Rounded up, so a partly filled last hunk counts: 12 frames at 8 per hunk need 2 hunks.
    const std::size_t hunks = (frames.size() + hunk_bytes - 1) / hunk_bytes;

    Bytes chd(124, 0);
    std::memcpy(chd.data(), "MComprHD", 8);
    put(chd, 8, 124, 4);
    put(chd, 12, 5, 4);
    std::memcpy(&chd[16], "cdzs", 4);
    // Taken before frames is padded to whole hunks below, so the header holds the disc's size
    // without that padding.
    put(chd, 32, frames.size(), 8);
    put(chd, 48, chd.size(), 8);  // the metadata follows the header
    put(chd, 56, hunk_bytes, 4);
    put(chd, 60, frame_bytes, 4);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Each entry is a 16-byte head (tag, length, position of the next entry) and the text with
        // a closing zero byte, which the length includes. A 30-character text at 124 puts the next
        // entry at 124 + 16 + 31 = 171; a next position of 0 ends the chain.
        const std::size_t entry = chd.size();
        const std::string& text = tracks[i].metadata;
        chd.resize(entry + 16, 0);
        std::memcpy(&chd[entry], "CHT2", 4);
        put(chd, entry + 4, text.size() + 1, 4);
        const bool last = i + 1 == tracks.size();
        put(chd, entry + 8, last ? 0 : entry + 16 + text.size() + 1, 8);
        chd.insert(chd.end(), text.begin(), text.end());
        chd.push_back(0);
    }

    const uint64_t first_hunk = chd.size();
    std::vector<uint32_t> lengths;
    std::vector<uint16_t> crcs;
    frames.resize(hunks * hunk_bytes, 0);
    for (std::size_t hunk = 0; hunk < hunks; ++hunk) {
        const uint8_t* bytes = frames.data() + hunk * hunk_bytes;
        const Bytes stored = cdzs_hunk(bytes, frames_per_hunk);
        chd.insert(chd.end(), stored.begin(), stored.end());
        lengths.push_back(static_cast<uint32_t>(stored.size()));
        // The CRC covers the uncompressed hunk, sync and ECC included; cdzs_hunk zeroes them only
        // in its own copy.
        crcs.push_back(chd_crc16(std::span(bytes, hunk_bytes)));
    }

    // The map: every kind coded in 4 bits (all 16 lengths 4), each hunk of kind 0 (the first
    // compressor), its length in 24 bits and its CRC-16.
    constexpr unsigned length_bits = 24;
    Bit_writer bits;
    // With all 16 codes equally long, kind 0 gets the code 0000, which is what the next loop
    // writes for each hunk.
    for (int kind = 0; kind < 16; ++kind) {
        bits.put(4, 4);
    }
    for (std::size_t hunk = 0; hunk < hunks; ++hunk) {
        bits.put(0, 4);
    }
    // The map in expanded form, 12 bytes per hunk: kind, length, offset, CRC. Only its CRC is
    // stored. The offsets are not in the bit stream, since hunks lie back to back from first_hunk
    // and each offset is the sum of the lengths before it.
    Bytes decoded;
    uint64_t offset = first_hunk;
    for (std::size_t hunk = 0; hunk < hunks; ++hunk) {
        bits.put(lengths[hunk], length_bits);
        bits.put(crcs[hunk], 16);
        decoded.push_back(0);
        append(decoded, lengths[hunk], 3);
        append(decoded, offset, 6);
        append(decoded, crcs[hunk], 2);
        offset += lengths[hunk];
    }
    const uint64_t map_offset = chd.size();
    put(chd, 40, map_offset, 8);
    // The map's own 16-byte head comes before the bits: their size in bytes, the first hunk's
    // position, the CRC of the expanded map and the field widths.
    append(chd, bits.bytes().size(), 4);
    append(chd, first_hunk, 6);
    append(chd, chd_crc16(decoded), 2);
    chd.push_back(length_bits);
    chd.push_back(0);  // bits of a copied hunk's number: none are copies
    chd.push_back(0);  // bits of a parent's unit: no parent
    chd.push_back(0);
    chd.insert(chd.end(), bits.bytes().begin(), bits.bytes().end());
    return chd;
}

}  // namespace krv_test
