// The CHD reader over arbitrary bytes: the header, track list and map are read or refused
// with one of the reader's messages; every track's first frames, its last frame and the data
// track's sectors are read or refused the same way. Nothing else may be thrown.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/chd_disc_file.h"
#include "image/chd_reader.h"
#include "image/image_errors.h"
#include "support/fuzz_support.h"
#include "support/memory_disc.h"

namespace {

const std::string chd_path = "fuzz.chd";

bool is_reader_message(const std::string& message) {
    return message.starts_with("The CHD \"" + chd_path + "\" ") ||
           message == not_korvane_image_message(chd_path);
}

// A read that either works or is refused with the reader's message.
template <class Read>
void read_or_refuse(const Read& read) {
    try {
        fuzz::check(read(), "a read inside the track gives every byte");
    } catch (const std::runtime_error& error) {
        fuzz::check(is_reader_message(error.what()), "a refused read gives the reader's message");
    }
}

// The first frames of every track (where a job's first sectors lie), its last frame and
// whatever follows its end.
void read_tracks(const Chd_reader& reader) {
    constexpr uint64_t frames_read = 24;
    for (std::size_t track = 0; track < reader.tracks().size(); ++track) {
        const uint64_t size = reader.track_bytes(track);
        const uint32_t frame = reader.tracks()[track].data_bytes;
        std::vector<uint8_t> bytes(std::min<uint64_t>(size, frames_read * frame));
        read_or_refuse([&] { return reader.read_track_bytes(track, 0, bytes); });
        if (size >= frame) {
            std::vector<uint8_t> last(frame);
            read_or_refuse([&] { return reader.read_track_bytes(track, size - frame, last); });
        }
        std::vector<uint8_t> past(1);
        fuzz::check(!reader.read_track_bytes(track, size, past), "no byte past a track's end");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    try {
        const Memory_disc file(bytes);
        const Chd_reader reader(file, chd_path);
        fuzz::check(!reader.tracks().empty(), "a CHD that opens has tracks");
        read_tracks(reader);
        fuzz::check(reader.bytes_read() > 0, "reading counts the bytes read");
    } catch (const std::runtime_error& error) {
        fuzz::check(is_reader_message(error.what()), "a refused CHD gives the reader's message");
        return 0;
    }
    try {
        const Chd_disc_file disc(std::make_unique<Memory_disc>(std::move(bytes)), chd_path);
        // A sector in the middle of the data track, across its sector boundary.
        std::vector<uint8_t> sector(std::min<uint64_t>(disc.size(), 2352));
        const uint64_t middle = disc.size() / 2 - std::min<uint64_t>(disc.size() / 2, 1176);
        read_or_refuse([&] { return disc.read_at(middle, sector); });
    } catch (const std::runtime_error& error) {
        fuzz::check(error.what() == not_korvane_image_message(chd_path),
                    "a CHD that opens is a disc unless it has no data track");
    }
    return 0;
}
