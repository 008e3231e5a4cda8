#include "image/chd_cd_codecs.h"

#include <cstring>
#include <vector>

#include "image/chd_decoders.h"
#include "image/chd_header.h"
#include "image/chd_tracks.h"
#include "image/edc_ecc.h"
#include "image/sector_geometry.h"

namespace {

struct Codec_row {
    uint32_t tag;
    Chd_cd_codec codec;
};
constexpr Codec_row codec_rows[] = {{chd_tag("cdlz"), Chd_cd_codec::cdlz},
                                    {chd_tag("cdzl"), Chd_cd_codec::cdzl},
                                    {chd_tag("cdfl"), Chd_cd_codec::cdfl},
                                    {chd_tag("cdzs"), Chd_cd_codec::cdzs}};

// Where the sector bytes and the subcode bytes of frame i go in the hunk, from the two
// decoded streams of all sector bytes, then all subcode bytes.
void interleave(const std::vector<uint8_t>& sectors, const std::vector<uint8_t>& subcode,
                std::span<uint8_t> hunk) {
    const std::size_t frames = hunk.size() / chd_frame::bytes;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        uint8_t* out = hunk.data() + frame * chd_frame::bytes;
        std::memcpy(out, sectors.data() + frame * chd_frame::sector_bytes, chd_frame::sector_bytes);
        std::memcpy(out + chd_frame::sector_bytes,
                    subcode.data() + frame * chd_frame::subcode_bytes, chd_frame::subcode_bytes);
    }
}

bool decode_sectors(Chd_cd_codec codec, std::span<const uint8_t> in, std::span<uint8_t> out) {
    switch (codec) {
        case Chd_cd_codec::cdlz:
            return chd_decode::lzma_raw(in, out);
        case Chd_cd_codec::cdzs:
            return chd_decode::zstd_frame(in, out);
        default:
            return chd_decode::inflate_raw(in, out);
    }
}

bool decode_subcode(Chd_cd_codec codec, std::span<const uint8_t> in, std::span<uint8_t> out) {
    return codec == Chd_cd_codec::cdzs ? chd_decode::zstd_frame(in, out)
                                       : chd_decode::inflate_raw(in, out);
}

// The ECC map, the sector stream's length (2 bytes, 3 for hunks of 64 KiB or more), the
// sector stream, the subcode stream.
bool decode_with_ecc_map(Chd_cd_codec codec, std::span<const uint8_t> in, std::span<uint8_t> hunk) {
    const std::size_t frames = hunk.size() / chd_frame::bytes;
    const std::size_t ecc_map_bytes = (frames + 7) / 8;
    const std::size_t length_bytes = hunk.size() < 65536 ? 2 : 3;
    const std::size_t header_bytes = ecc_map_bytes + length_bytes;
    if (in.size() < header_bytes) {
        return false;
    }
    const auto sector_stream =
        static_cast<std::size_t>(chd_big_endian(in.data() + ecc_map_bytes, length_bytes));
    if (sector_stream > in.size() - header_bytes) {
        return false;
    }
    std::vector<uint8_t> sectors(frames * chd_frame::sector_bytes);
    std::vector<uint8_t> subcode(frames * chd_frame::subcode_bytes);
    if (!decode_sectors(codec, in.subspan(header_bytes, sector_stream), sectors) ||
        !decode_subcode(codec, in.subspan(header_bytes + sector_stream), subcode)) {
        return false;
    }
    interleave(sectors, subcode, hunk);
    // chdman took out the sync and the ECC of the frames whose bits are set, so the reader
    // puts them back.
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if ((in[frame / 8] >> (frame % 8)) & 1) {
            uint8_t* sector = hunk.data() + frame * chd_frame::bytes;
            std::memcpy(sector + raw_sector::sync_offset, raw_sector::sync_pattern,
                        raw_sector::sync_size);
            edc_ecc::regenerate_ecc(sector);
        }
    }
    return true;
}

// CHD's FLAC blocks: a quarter of the sector bytes, halved down to one sector's worth.
uint32_t flac_block_size(std::size_t sector_bytes) {
    auto block = static_cast<uint32_t>(sector_bytes / 4);
    while (block > chd_frame::sector_bytes) {
        block /= 2;
    }
    return block;
}

// The FLAC stream, then the subcode's deflate stream right after its last frame.
bool decode_flac(std::span<const uint8_t> in, std::span<uint8_t> hunk) {
    const std::size_t frames = hunk.size() / chd_frame::bytes;
    std::vector<uint8_t> sectors(frames * chd_frame::sector_bytes);
    std::vector<uint8_t> subcode(frames * chd_frame::subcode_bytes);
    const auto used = chd_decode::flac_stereo(in, sectors, flac_block_size(sectors.size()));
    if (!used || !chd_decode::inflate_raw(in.subspan(*used), subcode)) {
        return false;
    }
    interleave(sectors, subcode, hunk);
    return true;
}

}  // namespace

std::optional<Chd_cd_codec> chd_cd_codec_of(uint32_t tag) {
    for (const auto& row : codec_rows) {
        if (row.tag == tag) {
            return row.codec;
        }
    }
    return std::nullopt;
}

bool decode_cd_hunk(Chd_cd_codec codec, std::span<const uint8_t> in, std::span<uint8_t> hunk) {
    if (hunk.empty() || hunk.size() % chd_frame::bytes != 0) {
        return false;
    }
    return codec == Chd_cd_codec::cdfl ? decode_flac(in, hunk)
                                       : decode_with_ecc_map(codec, in, hunk);
}
