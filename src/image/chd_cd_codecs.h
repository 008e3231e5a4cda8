// CHD's four CD codecs: each hunk of 2448-byte frames is stored as its sector bytes and its
// subcode bytes, compressed apart. cdlz (LZMA, deflate), cdzl (deflate, deflate) and cdzs
// (Zstandard, Zstandard) lead with a bit a frame saying chdman took out its sync and ECC;
// cdfl (FLAC, deflate) is for audio and keeps every byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

enum class Chd_cd_codec { cdlz, cdzl, cdfl, cdzs };

// The codec of a header's compressor tag; nothing for a tag this reader cannot read.
std::optional<Chd_cd_codec> chd_cd_codec_of(uint32_t tag);

// Decodes one hunk (a whole number of frames) from its stored bytes; false when they do not
// decode to the whole hunk.
bool decode_cd_hunk(Chd_cd_codec codec, std::span<const uint8_t> in, std::span<uint8_t> hunk);
