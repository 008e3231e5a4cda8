/*
 * Wraps four compression libraries so that each call decodes one complete block from memory into a
 * buffer whose size the caller already knows. Success means that exactly that size came out; too
 * little output is a failure, and so is too much, except in FLAC, where the surplus of the last
 * block is dropped. The deflate, LZMA and Zstandard decoders are single calls. FLAC is driven
 * through callbacks that share one Flac_stream, which presents a rebuilt stream header followed by
 * the input, collects the samples and remembers any failure.
 */
#include "image/chd_decoders.h"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace chd_decode {

bool inflate_raw(std::span<const uint8_t> in, std::span<uint8_t> out) {
    // zlib counts input and output in uInt, so a larger size would be cut short by the casts
    // below.
    if (in.size() > std::numeric_limits<uInt>::max() ||
        out.size() > std::numeric_limits<uInt>::max()) {
        return false;
    }
    z_stream stream{};
    // Negative window bits: a raw deflate stream, no zlib header or check.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for the whole stream in one call, which works because both buffers are
    // complete.
    const int result = inflate(&stream, Z_FINISH);
    const bool full = stream.avail_out == 0;
    inflateEnd(&stream);
    // Both tests are needed: a stream that ends after 90 of 100 bytes gives Z_STREAM_END with room
    // left, while one that is too long fills out without reaching its end. Input left over after
    // the stream's end is not an error.
    return result == Z_STREAM_END && full;
}

bool lzma_raw(std::span<const uint8_t> in, std::span<uint8_t> out) {
    lzma_options_lzma options{};
    // A dictionary as large as the output lets a match reach back to the first byte; the library's
    // minimum applies to small outputs.
    options.dict_size = std::max<uint32_t>(static_cast<uint32_t>(out.size()), LZMA_DICT_SIZE_MIN);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    // LZMA1EXT takes the uncompressed size, since the stream has no end marker.
    options.ext_flags = 0;
    // The size is handed over as two 32-bit halves. It must be exact, because it alone tells the
    // decoder where to stop.
    options.ext_size_low = static_cast<uint32_t>(out.size());
    options.ext_size_high = static_cast<uint32_t>(uint64_t{out.size()} >> 32);
    // The LZMA_VLI_UNKNOWN entry ends the filter list; liblzma reads on until it finds it.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        return false;
    }
    stream.next_in = in.data();
    stream.avail_in = in.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const bool full = stream.avail_out == 0;
    lzma_end(&stream);
    return result == LZMA_STREAM_END && full;
}

bool zstd_frame(std::span<const uint8_t> in, std::span<uint8_t> out) {
    // The input must be exactly the compressed data: unlike inflate_raw, ZSTD_decompress reports
    // an error for stray bytes after it. It also fails when out is too small, so the size
    // comparison catches output that is too short.
    const std::size_t size = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    return !ZSTD_isError(size) && size == out.size();
}

namespace {

// The STREAMINFO header that CHD leaves out of its FLAC data and its reader puts back: one
// last metadata block of 34 bytes after "fLaC".
namespace flac_header {
// 4 bytes of "fLaC", 4 of block header and 34 of STREAMINFO.
constexpr std::size_t size = 42;
constexpr std::size_t min_block_offset = 8;
constexpr std::size_t max_block_offset = 10;
constexpr uint8_t template_bytes[size] = {'f', 'L', 'a', 'C',
                                          0x80,              // STREAMINFO, the last metadata block
                                          0x00, 0x00, 0x22,  // of 34 bytes
                                          0x00, 0x00,        // smallest block (samples), set below
                                          0x00, 0x00,        // largest block, set below
                                          0x00, 0x00, 0x00,  // smallest frame: unknown
                                          0x00, 0x00, 0x00,  // largest frame: unknown
                                          // 20 bits 44 100 Hz, 3 bits 2 channels less one, 5 bits
                                          // 16 bits less one, 36 bits of samples in all: unknown
                                          0x0A, 0xC4, 0x42, 0xF0, 0x00, 0x00, 0x00, 0x00,
                                          // MD5 of the samples: none
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr unsigned channels = 2;
constexpr unsigned bits_per_sample = 16;
}  // namespace flac_header

// State shared by the callbacks through their data pointer. position runs over the header and in
// as if they were one stream, so position 50 means in[8]. failed is only ever set, never cleared,
// and makes flac_stereo give nothing.
struct Flac_stream {
    uint8_t header[flac_header::size];
    std::span<const uint8_t> in;
    uint64_t position = 0;  // in the header, then in `in`
    std::span<uint8_t> out;
    std::size_t written = 0;
    bool failed = false;

    uint64_t length() const { return flac_header::size + in.size(); }
};

FLAC__StreamDecoderReadStatus read_flac(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                        std::size_t* bytes, void* data) {
    auto& stream = *static_cast<Flac_stream*>(data);
    std::size_t given = 0;
    // Runs at most once for each part. A first request for 100 bytes takes the 42 of the header,
    // then 58 from in, so the decoder never notices the seam.
    while (given < *bytes && stream.position < stream.length()) {
        const uint64_t at = stream.position;
        const uint8_t* from = at < flac_header::size ? stream.header + at
                                                     : stream.in.data() + (at - flac_header::size);
        const uint64_t left_in_part =
            at < flac_header::size ? flac_header::size - at : stream.length() - at;
        const std::size_t count =
            static_cast<std::size_t>(std::min<uint64_t>(*bytes - given, left_in_part));
        std::memcpy(buffer + given, from, count);
        given += count;
        stream.position += count;
    }
    *bytes = given;
    // On entry *bytes is the room in buffer, on return the count supplied; zero tells libFLAC that
    // the stream is over.
    return given == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                      : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// FLAC__stream_decoder_get_decode_position needs this callback: it takes the offset given here and
// subtracts what the decoder has buffered but not yet used.
FLAC__StreamDecoderTellStatus tell_flac(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                        void* data) {
    *offset = static_cast<Flac_stream*>(data)->position;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__bool flac_at_end(const FLAC__StreamDecoder*, void* data) {
    const auto& stream = *static_cast<Flac_stream*>(data);
    return stream.position >= stream.length();
}

FLAC__StreamDecoderWriteStatus write_flac(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const samples[], void* data) {
    auto& stream = *static_cast<Flac_stream*>(data);
    // Each frame header carries its own format, whatever STREAMINFO says. Without this check a
    // mono frame would have no samples[1] to read below.
    if (frame->header.channels != flac_header::channels ||
        frame->header.bits_per_sample != flac_header::bits_per_sample) {
        stream.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Samples past `out` are dropped, as CHD's own reader does.
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        for (unsigned channel = 0; channel < flac_header::channels; ++channel) {
            // Samples are written as whole byte pairs, so an odd out size can never be filled and
            // flac_stereo then gives nothing. Returning CONTINUE keeps a surplus in the last block
            // from counting as a failure.
            if (stream.written + 2 > stream.out.size()) {
                return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
            }
            // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FF, FE.
            const auto sample = static_cast<uint16_t>(samples[channel][i]);
            stream.out[stream.written++] = static_cast<uint8_t>(sample >> 8);
            stream.out[stream.written++] = static_cast<uint8_t>(sample);
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC would resynchronise after a damaged frame and go on; setting failed stops the loop
// instead, so output with a gap is not accepted.
void flac_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    static_cast<Flac_stream*>(data)->failed = true;
}

struct Flac_decoder_deleter {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

}  // namespace

// The caller uses the returned count to find the data that follows the frames in the same input.
std::optional<std::size_t> flac_stereo(std::span<const uint8_t> in, std::span<uint8_t> out,
                                       uint32_t block_size) {
    Flac_stream stream;
    std::memcpy(stream.header, flac_header::template_bytes, flac_header::size);
    // Smallest and largest block get the same big-endian value, which declares a fixed block size:
    // 2352 is stored as 09 30. Only the low 16 bits are kept, so block_size must fit in them.
    for (const std::size_t at : {flac_header::min_block_offset, flac_header::max_block_offset}) {
        stream.header[at] = static_cast<uint8_t>(block_size >> 8);
        stream.header[at + 1] = static_cast<uint8_t>(block_size);
    }
    stream.in = in;
    stream.out = out;

    // stream is declared before the decoder and so outlives it, which matters because the decoder
    // keeps a pointer to it. The deleter frees the decoder on every return path.
    const std::unique_ptr<FLAC__StreamDecoder, Flac_decoder_deleter> decoder(
        FLAC__stream_decoder_new());
    if (!decoder ||
        FLAC__stream_decoder_init_stream(decoder.get(), read_flac, nullptr, tell_flac, nullptr,
                                         flac_at_end, write_flac, nullptr, flac_error,
                                         &stream) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        return std::nullopt;
    }
    while (!stream.failed && stream.written < out.size()) {
        // Each call handles one metadata block or one frame, so the first one takes the rebuilt
        // header. At the end of the stream the call still reports success, so without the state
        // test a short input would loop forever.
        if (!FLAC__stream_decoder_process_single(decoder.get()) ||
            FLAC__stream_decoder_get_state(decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM) {
            break;
        }
    }
    FLAC__uint64 position = 0;
    // stream.position cannot serve here, because libFLAC reads ahead in large pieces and it may
    // already lie past the last frame.
    if (stream.failed || stream.written != out.size() ||
        !FLAC__stream_decoder_get_decode_position(decoder.get(), &position) ||
        position < flac_header::size || position > stream.length()) {
        return std::nullopt;
    }
    // The decoder's position includes the 42 header bytes that are not in the input: position 1042
    // means that 1000 bytes of in were used.
    return static_cast<std::size_t>(position - flac_header::size);
}

}  // namespace chd_decode
