// The four decoders behind CHD's CD codecs, each from its well-kept library: raw deflate
// (zlib), raw LZMA (liblzma), FLAC (libFLAC) and Zstandard (libzstd). Each fills `out` whole
// or says it could not; none reads past `in`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace chd_decode {

// Deflate without a zlib header, ending where `out` is full.
bool inflate_raw(std::span<const uint8_t> in, std::span<uint8_t> out);

// LZMA without a header or end marker, as CHD writes it: lc 3, lp 0, pb 2, a dictionary of
// out's size, and out's size as the end.
bool lzma_raw(std::span<const uint8_t> in, std::span<uint8_t> out);

// One Zstandard frame.
bool zstd_frame(std::span<const uint8_t> in, std::span<uint8_t> out);

// FLAC frames without the stream's header, of 16-bit stereo at 44 100 Hz in blocks of
// block_size samples; out gets the samples big-endian, left then right. Gives how many bytes
// of `in` the frames took, or nothing when they do not decode to exactly out's size.
std::optional<std::size_t> flac_stereo(std::span<const uint8_t> in, std::span<uint8_t> out,
                                       uint32_t block_size);

}  // namespace chd_decode
