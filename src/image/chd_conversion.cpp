/*
 * Plans the files that turn a CHD into an ordinary image, giving each one a target path and either
 * a read callback or finished text. Sizes are asked of the CHD's reader while the plan is made,
 * but track bytes are read only when a callback runs. The callbacks share ownership of the CHD, so
 * it lives as long as a plan can still read from it. The cue form gives each track its own file
 * and puts the gaps in the sheet; the bin form lays the tracks end to end behind one callback.
 */
#include "image/chd_conversion.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "files/utf8_path.h"
#include "image/image_errors.h"
#include "image/new_image_names.h"
#include "image/paths.h"
#include "image/sector_geometry.h"

namespace fs = std::filesystem;

namespace {

// Frames as a cue sheet's mm:ss:ff.
std::string msf(uint64_t frames) {
    char text[16];
    // At 75 frames a second, 4650 frames give 4650 / 4500 = 1 minute, 62 % 60 = 2 seconds and 0
    // frames over: "01:02:00".
    constexpr uint64_t per_minute = cd_time::seconds_per_minute * cd_time::frames_per_second;
    std::snprintf(
        text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(frames / per_minute),
        static_cast<unsigned>(frames / cd_time::frames_per_second % cd_time::seconds_per_minute),
        static_cast<unsigned>(frames % cd_time::frames_per_second));
    return text;
}

std::string two_digits(uint32_t number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

// The file of one track: its bytes read from the CHD when the new image is written.
New_image_file track_file(const std::shared_ptr<const Chd_disc_file>& chd, std::size_t track,
                          fs::path to) {
    New_image_file file;
    file.to = std::move(to);
    file.size = chd->reader().track_bytes(track);
    // The offset counts from this track's own first byte, and track is its zero-based place in the
    // reader's list, not the number the sheet prints.
    file.read = [chd, track](uint64_t offset, std::span<uint8_t> out) {
        return chd->reader().read_track_bytes(track, offset, out);
    };
    file.data_track = track == chd->data_track();
    return file;
}

}  // namespace

// A pregap the CHD leaves out is not among the track's bytes, so it must not move INDEX 01.
uint64_t chd_track_start_frame(const Chd_track& track) {
    return track.pregap_in_chd ? track.pregap : 0;
}

// file_names runs parallel to tracks and must hold at least as many entries, since both are read
// with the same index.
std::string chd_cue_text(const std::vector<Chd_track>& tracks,
                         const std::vector<std::string>& file_names) {
    std::string text;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Chd_track& track = tracks[i];
        text += "FILE \"" + file_names[i] + "\" BINARY\n";
        text += "  TRACK " + two_digits(track.number) + " " + std::string(track.cue_mode) + "\n";
        // A pregap of 150 frames held in the CHD gives INDEX 00 at zero and INDEX 01 at 00:02:00;
        // one left out gives PREGAP 00:02:00 and INDEX 01 at zero, as the file then starts with
        // the track proper.
        if (const uint64_t start = chd_track_start_frame(track); start != 0) {
            text += "    INDEX 00 00:00:00\n";
            text += "    INDEX 01 " + msf(start) + "\n";
        } else {
            if (track.pregap != 0) {
                text += "    PREGAP " + msf(track.pregap) + "\n";
            }
            text += "    INDEX 01 00:00:00\n";
        }
        if (track.postgap != 0) {
            text += "    POSTGAP " + msf(track.postgap) + "\n";
        }
    }
    return text;
}

New_image_plan chd_cue_plan(std::shared_ptr<const Chd_disc_file> chd, const fs::path& new_image) {
    const std::vector<Chd_track>& tracks = chd->reader().tracks();
    New_image_plan plan;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // The same name goes into the sheet and into the path, so the two cannot disagree.
        names.push_back(track_file_name(i + 1, tracks.size(), new_image));
        plan.files.push_back(
            track_file(chd, i, new_image.parent_path() / path_from_utf8(names[i])));
    }
    New_image_file sheet;
    sheet.to = new_image;
    sheet.text = chd_cue_text(tracks, names);
    plan.files.push_back(sheet);
    return plan;
}

New_image_plan chd_bin_plan(std::shared_ptr<const Chd_disc_file> chd, const fs::path& new_image) {
    const std::size_t tracks = chd->reader().tracks().size();
    uint64_t size = 0;
    for (std::size_t i = 0; i < tracks; ++i) {
        size += chd->reader().track_bytes(i);
    }
    New_image_file file;
    file.to = new_image;
    file.size = size;
    // With tracks of 1000 and 500 bytes, a 300-byte read at 900 takes 100 bytes from the first at
    // 900, then 200 from the second at 0.
    file.read = [chd, tracks](uint64_t offset, std::span<uint8_t> out) {
        // The run may span tracks: each part from the track it lies in.
        uint64_t start = 0;
        std::size_t done = 0;
        for (std::size_t i = 0; i < tracks && done < out.size(); ++i) {
            const uint64_t bytes = chd->reader().track_bytes(i);
            const uint64_t at = offset + done;
            if (at < start + bytes) {
                const auto count = static_cast<std::size_t>(
                    std::min<uint64_t>(out.size() - done, start + bytes - at));
                if (!chd->reader().read_track_bytes(i, at - start, out.subspan(done, count))) {
                    return false;
                }
                done += count;
            }
            start += bytes;
        }
        // A run reaching past the last track fails, even though its first part may already have
        // been copied.
        return done == out.size();
    };
    // The runs' offsets are the data track's: it must come first in the file.
    if (chd->data_track() != 0) {
        throw std::runtime_error(new_image_suffix_message(utf8_text(new_image), ".cue"));
    }
    file.data_track = true;
    return {{file}, nullptr, 0};
}
