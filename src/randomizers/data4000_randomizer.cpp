#include "randomizers/data4000_randomizer.h"

#include <set>
#include <vector>

namespace {

// The domain whose music is fixed, and its track.
constexpr uint32_t fixed_music_domain = 28;
constexpr uint8_t fixed_music_track = 23;

}  // namespace

void Data4000_random_randomizer::randomize() {
    Domain_set* records = data4000->get_data();
    const uint32_t count = data4000->count;
    std::set<uint8_t> tracks;
    for (uint32_t i = 0; i < count; ++i) {
        tracks.insert(records[i].music);
    }
    // Seeded even with nothing to draw, so later engines get the same clock readings.
    Minstd_engine engine = random.make_engine();
    if (tracks.empty()) {
        return;
    }

    const std::vector<uint8_t> pool(tracks.begin(), tracks.end());
    const auto last = static_cast<int32_t>(pool.size() - 1);
    for (uint32_t i = 0; i < count; ++i) {
        records[i].music = pool[static_cast<size_t>(engine.draw(0, last))];
    }
    if (count > fixed_music_domain) {
        records[fixed_music_domain].music = fixed_music_track;
    }
}
