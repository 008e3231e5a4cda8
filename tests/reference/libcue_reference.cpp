/*
 * Runs a cue sheet through libcue and copies the outcome into the project's own Cue_track form, so
 * that one function, data_track_of, can choose the data track whichever reader made the list.
 * read_with_libcue diverts standard error for the length of the parse, then copies names, modes
 * and starts out while the Cd is still alive. A refused sheet leaves the track list unset, which
 * differs from a list that is set but empty.
 */
#include "reference/libcue_reference.h"

#include <libcue.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace cue_reference {

namespace {

Cue_track::Kind kind_of(enum TrackMode mode) {
    switch (mode) {
        case MODE_AUDIO:
            return Cue_track::Kind::audio;
        case MODE_MODE2_RAW:
            return Cue_track::Kind::mode2_raw;
        default:
            return Cue_track::Kind::other;
    }
}

struct Cd_deleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

struct File_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Standard error goes into a temporary file while it lives; what was written is kept.
class Stderr_capture {
  public:
    Stderr_capture() : file_(std::tmpfile()) {
        if (!file_) {
            throw std::runtime_error("no temporary file for libcue's messages");
        }
        // Text already buffered has to reach the real standard error before the switch, or it
        // would count as a complaint.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(fileno(file_.get()), STDERR_FILENO);
    }
    ~Stderr_capture() { restore(); }
    Stderr_capture(const Stderr_capture&) = delete;
    Stderr_capture& operator=(const Stderr_capture&) = delete;

    std::string text() {
        restore();
        std::string captured;
        // The descriptor made by dup2 shares its offset with file_, so after libcue's writes it
        // stands at the end and reading needs the rewind.
        std::rewind(file_.get());
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0) {
            captured.append(buffer, got);
        }
        return captured;
    }

  private:
    void restore() {
        // After the first call saved_ is -1, so the destructor does nothing once text() has run.
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }

    std::unique_ptr<std::FILE, File_closer> file_;
    int saved_ = -1;
};

}  // namespace

std::optional<Data_track> data_track_of(const std::optional<std::vector<Cue_track>>& tracks) {
    if (!tracks) {
        return std::nullopt;
    }
    for (const auto& track : *tracks) {
        if (track.kind == Cue_track::Kind::mode2_raw && !track.file.empty()) {
            return Data_track{track.file, track.start_frame};
        }
    }
    return std::nullopt;
}

Reading read_with_libcue(const std::string& text) {
    Reading reading;
    Stderr_capture capture;
    const std::unique_ptr<Cd, Cd_deleter> cd(cue_parse_string(text.c_str()));
    // Taken before the check for null, so a refused sheet keeps its complaints too.
    reading.complaints = capture.text();
    if (!cd) {
        return reading;
    }
    std::vector<Cue_track> tracks;
    const int count = cd_get_ntrack(cd.get());
    // libcue numbers its tracks from 1.
    for (int number = 1; number <= count; ++number) {
        const Track* track = cd_get_track(cd.get(), number);
        if (!track) {
            continue;
        }
        const char* file = track_get_filename(track);
        // Without INDEX 01 libcue gives -1.
        const long start = track_get_start(track);
        // The clamp has to come before the cast: -1 becomes 0, where a direct cast would give 2^64
        // - 1.
        tracks.push_back({kind_of(track_get_mode(track)), file ? file : "",
                          static_cast<uint64_t>(std::max(start, 0L))});
    }
    reading.tracks = std::move(tracks);
    return reading;
}

std::string describe(const std::optional<Data_track>& track) {
    return track ? "\"" + track->file + "\" @ " + std::to_string(track->start_frame) : "none";
}

}  // namespace cue_reference
