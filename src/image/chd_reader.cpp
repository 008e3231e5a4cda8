/*
 * Serves a track's bytes by turning an offset into a frame, the frame into a hunk, and the hunk
 * into decoded, checked bytes. The constructor reads header, tracks and map, and settles the
 * limits that the later arithmetic relies on. A read goes from read_track_bytes through frame to
 * hunk, which answers from a small cache or calls decode_hunk. Const reads change cache_ and
 * uses_, so calls on one reader must not overlap between threads.
 */
#include "image/chd_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "image/chd_cd_codecs.h"
#include "image/image_errors.h"

Chd_reader::Chd_reader(const Disc_file& source, std::string path)
    : bytes_(source), path_(std::move(path)), header_(read_chd_header(bytes_, path_)) {
    for (const uint32_t compressor : header_.compressors) {
        if (compressor != 0 && !chd_cd_codec_of(compressor)) {
            throw std::runtime_error(chd_unknown_codec_message(path_, chd_codec_name(compressor)));
        }
    }
    tracks_ = read_chd_tracks(bytes_, header_, path_);
    if (tracks_.empty()) {
        throw std::runtime_error(not_korvane_image_message(path_));
    }
    // A CD's hunks hold whole frames, and the tracks lie inside them; no disc holds more
    // frames than the CD time addresses, which bounds the map.
    const uint64_t frames_held = header_.logical_bytes / chd_frame::bytes;
    const uint64_t max_bytes = chd_frame::max_disc_frames * chd_frame::bytes + header_.hunk_bytes;
    // With hunk_bytes already known not to be 0, a whole multiple of the frame size gives frame()
    // at least one frame per hunk to divide by.
    if (header_.unit_bytes != chd_frame::bytes || header_.hunk_bytes % chd_frame::bytes != 0 ||
        chd_padded_frames(tracks_) > frames_held || header_.logical_bytes > max_bytes) {
        throw std::runtime_error(chd_damaged_part_message(path_, "header"));
    }
    map_ = read_chd_map(bytes_, header_, path_);
    cache_.reserve(cached_hunks);
}

std::vector<std::string> Chd_reader::codecs() const {
    std::vector<std::string> names;
    for (const uint32_t compressor : header_.compressors) {
        if (compressor != 0) {
            names.push_back(chd_codec_name(compressor));
        }
    }
    return names;
}

uint64_t Chd_reader::track_bytes(std::size_t track) const {
    const Chd_track& t = tracks_.at(track);
    return uint64_t{t.frames} * t.data_bytes;
}

bool Chd_reader::read_track_bytes(std::size_t track, uint64_t offset,
                                  std::span<uint8_t> out) const {
    const Chd_track& t = tracks_.at(track);
    const uint64_t size = track_bytes(track);
    // Subtracting keeps the test from overflowing, as offset + out.size() could; a read ending
    // exactly at the track's end passes.
    if (offset > size || out.size() > size - offset) {
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const uint64_t at = offset + done;
        // With 2352 data bytes a frame, offset 5000 is byte 296 of frame 2, and this pass copies
        // at most the 2056 bytes left there.
        const uint64_t frame_in_track = at / t.data_bytes;
        const auto within = static_cast<std::size_t>(at % t.data_bytes);
        const std::size_t count = std::min<std::size_t>(t.data_bytes - within, out.size() - done);
        const std::span<const uint8_t> bytes = frame(t.first_frame + frame_in_track);
        if (t.audio()) {
            // The CHD holds audio samples big-endian; a .bin holds them little-endian.
            for (std::size_t i = 0; i < count; ++i) {
                // ^ 1 swaps the two bytes of each sample, counted from the frame's start, so a
                // read that begins at odd byte 3 rightly takes byte 2.
                out[done + i] = bytes[(within + i) ^ 1];
            }
        } else {
            std::memcpy(out.data() + done, bytes.data() + within, count);
        }
        done += count;
    }
    return true;
}

// With 8 frames a hunk, frame 21 is frame 5 of hunk 2, at byte 12240. The span points into the
// cache, so it must be used before a later call can replace that hunk.
std::span<const uint8_t> Chd_reader::frame(uint64_t chd_frame) const {
    const uint64_t frames_per_hunk = header_.hunk_bytes / chd_frame::bytes;
    const std::vector<uint8_t>& bytes = hunk(chd_frame / frames_per_hunk);
    return std::span(bytes).subspan((chd_frame % frames_per_hunk) * chd_frame::bytes,
                                    chd_frame::bytes);
}

const std::vector<uint8_t>& Chd_reader::hunk(uint64_t index) const {
    ++uses_;
    for (auto& cached : cache_) {
        if (cached.index == index) {
            cached.last_use = uses_;
            return cached.bytes;
        }
    }
    Cached_hunk* slot = nullptr;
    if (cache_.size() < cached_hunks) {
        slot = &cache_.emplace_back();
    } else {
        // uses_ grows with each call, so the smallest last_use marks the hunk left unused longest.
        slot = &*std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
            return a.last_use < b.last_use;
        });
    }
    // The slot is reused only once its new bytes are whole and checked.
    std::vector<uint8_t> bytes(header_.hunk_bytes);
    try {
        decode_hunk(index, bytes);
    } catch (...) {
        // Empty bytes mean the slot was added just above and is the last one, so it is removed; a
        // reused slot keeps its old hunk.
        if (slot->bytes.empty()) {
            cache_.pop_back();
        }
        throw;
    }
    slot->index = index;
    slot->last_use = uses_;
    slot->bytes = std::move(bytes);
    return slot->bytes;
}

void Chd_reader::decode_hunk(uint64_t index, std::vector<uint8_t>& out) const {
    const Chd_hunk& entry = map_.at(index);
    const auto damaged = [&] {
        // For a copied hunk this names the one whose stored bytes failed.
        return std::runtime_error(chd_damaged_hunk_message(path_, entry.stored_as));
    };
    switch (entry.kind) {
        case Chd_hunk::Kind::zeros:
            std::fill(out.begin(), out.end(), uint8_t{0});
            break;
        case Chd_hunk::Kind::uncompressed:
            if (!bytes_.read_at(entry.offset, out)) {
                throw damaged();
            }
            break;
        case Chd_hunk::Kind::compressed: {
            // The constructor passes over compressors that are 0, yet a map entry can name one, so
            // the lookup is tested again.
            const std::optional<Chd_cd_codec> codec =
                chd_cd_codec_of(header_.compressors[entry.codec]);
            // Tested before the allocation below, so a false length cannot ask for more memory
            // than the file's size.
            if (!codec || entry.length > bytes_.size() || entry.offset > bytes_.size()) {
                throw damaged();
            }
            std::vector<uint8_t> stored(entry.length);
            if (!bytes_.read_at(entry.offset, stored) || !decode_cd_hunk(*codec, stored, out)) {
                throw damaged();
            }
            break;
        }
    }
    // The CRC covers the decoded bytes, so it also catches a codec that succeeds with wrong
    // output.
    if (entry.has_crc && chd_crc16(out) != entry.crc) {
        throw damaged();
    }
}
