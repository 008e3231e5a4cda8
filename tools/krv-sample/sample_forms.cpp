/*
 * Turns one sample disc into the set of files that a chosen form needs. write_sample picks the
 * file names, has the raw sectors written first, then adds audio, subchannel or descriptive text
 * around them. Every file goes through open_output and finish_output, so a failure at any stage
 * surfaces as the same runtime_error; files finished before it stay on the disk. The cue sheets
 * and the control file are built from small text helpers that take their positions from the disc's
 * sector count.
 */
#include "sample_forms.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "image/image_errors.h"
#include "image/paths.h"
#include "raw_image.h"

namespace sample {
namespace {

using cd_time::frames_per_second;
using cd_time::seconds_per_minute;
// One sector holds 588 stereo samples of four bytes each.
constexpr std::size_t audio_bytes_per_sector = raw_sector::size;
// A triangle wave of this period (in 16-bit samples) as the audio track's sound.
constexpr uint32_t audio_period = 200;

// Formats a frame count as minutes, seconds and frames, with 75 frames to the second: 350 frames
// become 00:04:50. Even the largest 32-bit count needs only six digits for the minutes, so the
// text fits the buffer.
std::string msf(uint32_t frames) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u",
                  frames / (frames_per_second * seconds_per_minute),
                  frames / frames_per_second % seconds_per_minute, frames % frames_per_second);
    return text;
}

// The mode decides between replacing the file (trunc) and adding to it (app). Binary is always
// added, so that no byte is translated as a line end.
std::ofstream open_output(const std::filesystem::path& path, std::ios::openmode mode) {
    std::ofstream out(path, std::ios::binary | mode);
    if (!out.is_open()) {
        throw std::runtime_error(cannot_write_file_message(path_to_utf8(path)));
    }
    return out;
}

// Closing flushes what is still buffered, so a full disk may show only now. Stream errors also
// persist, which lets the callers skip checking each write and rely on this one test.
void finish_output(std::ofstream& out, const std::filesystem::path& path) {
    out.close();
    if (!out) {
        throw std::runtime_error(cannot_write_file_message(path_to_utf8(path)));
    }
}

void write_image(const std::filesystem::path& path, const Sample_disc& disc,
                 const Sector_geometry& geometry) {
    std::ofstream out = open_output(path, std::ios::trunc);
    if (!write_raw_image(out, disc, geometry)) {
        throw std::runtime_error(cannot_write_file_message(path_to_utf8(path)));
    }
    finish_output(out, path);
}

// Two seconds of 16-bit stereo sound, appended to path.
void write_audio_track(const std::filesystem::path& path, std::ios::openmode mode) {
    std::ofstream out = open_output(path, mode);
    std::vector<uint8_t> sector(audio_bytes_per_sector);
    // Runs on across sectors instead of restarting: 588 is not a multiple of the period of 200, so
    // a restart would make the wave jump at every sector boundary.
    uint32_t sample = 0;
    for (uint32_t k = 0; k < audio_track_sectors; ++k) {
        for (std::size_t i = 0; i + 4 <= sector.size(); i += 4, ++sample) {
            const uint32_t phase = sample % audio_period;
            // Rises from -10000 at phase 0 to 10000 at phase 100, then falls to -9800 at phase
            // 199. The arithmetic is unsigned and wraps below zero; the cast to int16_t brings the
            // negative level back.
            const auto level = static_cast<int16_t>(
                (phase < audio_period / 2 ? phase : audio_period - phase) * 200 - 10000);
            const auto bits = static_cast<uint16_t>(level);
            // Both channels get the same sample, low byte first: -10000 is 0xD8F0 and is stored as
            // F0 D8 F0 D8.
            sector[i] = sector[i + 2] = static_cast<uint8_t>(bits);
            sector[i + 1] = sector[i + 3] = static_cast<uint8_t>(bits >> 8);
        }
        out.write(reinterpret_cast<const char*>(sector.data()),
                  static_cast<std::streamsize>(sector.size()));
    }
    finish_output(out, path);
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out = open_output(path, std::ios::trunc);
    out << text;
    finish_output(out, path);
}

// Only the file name goes in, without its directory, so the cue sheet finds the image next to
// itself and the set can be moved. The quotes keep names with spaces whole.
std::string file_line(const std::filesystem::path& file) {
    return "FILE \"" + path_to_utf8(file.filename()) + "\" BINARY\n";
}

std::string data_track_lines() {
    return "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
}

std::string audio_track_lines(uint32_t start_frame) {
    return "  TRACK 02 AUDIO\n    INDEX 01 " + msf(start_frame) + "\n";
}

// Replaces only the last suffix and keeps the directory: "dir/game.v1.bin" with ".cue" gives
// "dir/game.v1.cue".
std::filesystem::path beside(const std::filesystem::path& output, const std::string& suffix) {
    return output.parent_path() / path_from_utf8(path_to_utf8(output.stem()) + suffix);
}

std::string clone_cd_control(uint32_t sectors) {
    return "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=4\nSessions=1\nDataTracksScrambled=0\n"
           "CDTextLength=0\n[Session 1]\nPreGapMode=2\nPreGapSubC=0\n[TRACK 1]\nMODE=2\n"
           "INDEX 1=0\n; " +
           std::to_string(sectors) + " sectors\n";
}

}  // namespace

std::vector<std::filesystem::path> write_sample(const Sample_request& request,
                                                const Sample_disc& disc) {
    const std::filesystem::path& output = request.output;
    const Sector_geometry geometry = request.subchannel ? raw_2448_geometry : raw_2352_geometry;
    switch (request.form) {
        case Sample_form::plain:
            write_image(output, disc, geometry);
            return {output};
        case Sample_form::cue: {
            const std::filesystem::path cue = beside(output, ".cue");
            write_image(output, disc, geometry);
            write_text(cue, file_line(output) + data_track_lines());
            return {output, cue};
        }
        case Sample_form::multitrack: {
            const std::filesystem::path cue = beside(output, ".cue");
            write_image(output, disc, geometry);
            // Must follow write_image, which truncates the file. The audio then starts right after
            // the last data sector, at frame total_sectors, and the cue sheet gives that as its
            // index. This holds only for 2352-byte sectors, so subchannel must be off.
            write_audio_track(output, std::ios::app);
            write_text(cue, file_line(output) + data_track_lines() +
                                audio_track_lines(disc.total_sectors));
            return {output, cue};
        }
        case Sample_form::split_tracks: {
            const std::filesystem::path data = beside(output, " (Track 1).bin");
            const std::filesystem::path audio = beside(output, " (Track 2).bin");
            const std::filesystem::path cue = beside(output, ".cue");
            write_image(data, disc, geometry);
            write_audio_track(audio, std::ios::trunc);
            // Each index counts from the start of its own file, so the audio track begins at 0
            // here.
            write_text(cue, file_line(data) + data_track_lines() + file_line(audio) +
                                audio_track_lines(0));
            return {data, audio, cue};
        }
        case Sample_form::clone_cd: {
            // CloneCD finds its image by the control file's stem: always STEM.img.
            const std::filesystem::path image = beside(output, ".img");
            const std::filesystem::path control = beside(output, ".ccd");
            const std::filesystem::path sub = beside(output, ".sub");
            write_image(image, disc, geometry);
            // CloneCD keeps the subchannel in a file of its own.
            std::ofstream out = open_output(sub, std::ios::trunc);
            std::vector<uint8_t> bytes(raw_sector::subchannel_size);
            // Covers the padding too, so this file is written in full even when the image's
            // padding is sparse.
            for (uint32_t lba = 0; lba < disc.total_sectors; ++lba) {
                make_subchannel(bytes.data(), lba);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
            }
            finish_output(out, sub);
            write_text(control, clone_cd_control(disc.total_sectors));
            return {image, control, sub};
        }
    }
    return {};
}

}  // namespace sample
