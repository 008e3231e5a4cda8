// The user-facing texts of the image layer: opening, reading and writing the image, its file
// table and the undo journal of an interrupted job. Paths and lines of text are escaped
// (escaped_text).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "files/file_messages.h"
#include "platform/system_kind.h"

// Each builder here only returns text; the caller picks the exception or notice that carries it.
// Paths go through escaped_text before they are joined in.
inline std::string not_korvane_image_message(const std::string& path) {
    return "The file: \"" + escaped_text(path) + "\" is not Korvane Image File!!";
}

// Image_writer throws this in two cases: the size of the open image cannot be taken, or a file's
// extent in the table runs past the image's end.
inline std::string cannot_read_image_message(const std::string& path) {
    return "Cannot read the image: " + escaped_text(path);
}

// Image_writer::commit sets this when a write or the final sync fails. It is thrown only after the
// job's own journal has been tried on the image.
inline std::string cannot_write_image_message(const std::string& path) {
    return "Cannot write the image: " + escaped_text(path);
}

// Follows a failed try_lock, shared or exclusive, on a data track or on a CHD. The jobs fail at
// once with it instead of waiting for the other job.
inline std::string image_in_use_message(const std::string& path) {
    return "The image \"" + escaped_text(path) + "\" is in use by another job.";
}

// Both sector numbers are inclusive: a file of 3 sectors that starts at sector 500 is told as "500
// to 502". The cause is either a start inside the executable region or an overlap with another
// file.
inline std::string damaged_file_table_message(const std::string& path, const std::string& name,
                                              uint64_t first_sector, uint64_t last_sector) {
    return "The file table of \"" + escaped_text(path) + "\" is damaged: " + escaped_text(name) +
           " lies at sectors " + std::to_string(first_sector) + " to " +
           std::to_string(last_sector) + ".";
}

// Tells of a success, the image being whole again, so it suits a notice rather than a refusal.
inline std::string image_put_back_message(const std::string& path) {
    return "The last job on \"" + escaped_text(path) +
           "\" was interrupted; the image was put back as it was before that job.";
}

// The journal of a job whose every write had reached the image: it goes, the result stays.
inline std::string job_not_closed_message(const std::string& path) {
    return "The last job on \"" + escaped_text(path) +
           "\" finished writing but was not closed; the image holds its result.";
}

// The journal comes first and the image second. Both are plain strings, so the compiler does not
// notice a swapped call.
inline std::string journal_mismatch_message(const std::string& journal, const std::string& path) {
    return "The undo journal \"" + escaped_text(journal) + "\" does not match \"" +
           escaped_text(path) + "\"; the image was not changed.";
}

// A file at the journal's name that is no journal: it is never deleted.
inline std::string journal_in_the_way_message(const std::string& journal, const std::string& path) {
    // write_journal throws this when it cannot create the journal and something, even a dangling
    // symbolic link, already has that name.
    return "The file \"" + escaped_text(journal) + "\" is in the way of the undo journal of \"" +
           escaped_text(path) + "\"; move it away.";
}

inline std::string make_image_writable_message(const std::string& path) {
    return "The last job on \"" + escaped_text(path) +
           "\" was interrupted; make the image writable so that it can be put back.";
}

// Disc images in forms the jobs cannot work on: each message says what to do instead.
inline std::string iso_image_message(const std::string& path) {
    // Chosen when "CD001" stands at byte 32769 (16 * 2048 + 1), and only after every form has
    // declined the pick.
    return "The file: \"" + escaped_text(path) +
           "\" is an ISO image of 2048-byte sectors; choose the raw image of the disc (.bin/.cue "
           "or .img/.ccd with 2352-byte sectors).";
}

// The kind is the short name from the table of archive marks, such as "zip" or "7z", so one text
// serves every archive.
inline std::string archive_message(const std::string& path, const std::string& kind) {
    return "The file: \"" + escaped_text(path) + "\" is a compressed archive (" +
           escaped_text(kind) + "); extract the disc image from it first.";
}

inline std::string ecm_message(const std::string& path) {
    return "The file: \"" + escaped_text(path) + "\" is ECM-packed; unpack it to a .bin first.";
}

inline std::string pbp_message(const std::string& path) {
    return "The file: \"" + escaped_text(path) +
           "\" is a PBP package; choose the raw image of the disc (.bin/.cue).";
}

// The last refusal tried, as it has to read the cue sheets in the pick's folder: one of them must
// list the picked file as an audio track.
inline std::string audio_track_message(const std::string& path) {
    return "The file: \"" + escaped_text(path) +
           "\" is an audio track; choose the .cue sheet or the data track (Track 1).";
}

inline std::string cue_sheet_unreadable_message(const std::string& path, std::size_t line) {
    return "The cue sheet \"" + escaped_text(path) + "\" cannot be read: line " +
           std::to_string(line) + " is not a cue command.";
}

// Also the answer for a sheet that cannot be parsed, and for one whose MODE2/2352 tracks all lack
// a file name.
inline std::string cue_without_data_track_message(const std::string& path) {
    return "The cue sheet \"" + escaped_text(path) + "\" names no MODE2/2352 data track.";
}

// Writing a CHD (in place, import, a new CHD) without chdman: where to get it (Debian's package,
// or on Windows chdman.exe from MAME's own download, which no installer puts anywhere), and the
// outputs that need none, as the command line names them or as the window and the page do.
inline std::string chdman_needed_message(bool command_line, System_kind system = this_system) {
    return std::string("Writing a CHD needs ") +
           (system == System_kind::windows ? "chdman.exe beside krvrand.exe or on PATH"
                                           : "chdman (Debian package mame-tools)") +
           "; or choose " + (command_line ? "--ppf or --output NEW.cue." : "Patch or New image.");
}

// Its what() is the command line's text; the window and the page say it in their words.
class Chdman_needed_error : public std::runtime_error {
  public:
    Chdman_needed_error() : std::runtime_error(chdman_needed_message(true)) {}
};

// The room needed in whole megabytes, rounded up: never "0 MB" for a few bytes short.
inline std::string free_space_message(const std::string& path, uint64_t needed_bytes) {
    // Adding one byte less than a megabyte before the division rounds up: 1 byte gives 1 MB,
    // 1048576 bytes still give 1 and 1048577 give 2. Only a need of zero bytes is told as 0 MB.
    constexpr uint64_t bytes_per_mb = 1024 * 1024;
    return "Not enough free space beside \"" + escaped_text(path) +
           "\": " + std::to_string((needed_bytes + bytes_per_mb - 1) / bytes_per_mb) +
           " MB needed.";
}

inline std::string chdman_failed_message(const std::string& last_line) {
    return "chdman failed: " + escaped_text(last_line);
}

// Holds only while the original is untouched, so it fits a job stopped before its first write to
// that file.
inline std::string job_cancelled_message(const std::string& path) {
    return "The job was cancelled; \"" + escaped_text(path) + "\" was not changed.";
}

// A new image or a patch beside the picked image (randomize --output, --ppf).
inline std::string output_exists_message(const std::string& path) {
    return "The file \"" + escaped_text(path) + "\" exists; choose another name or add --force.";
}

// Another program's file at the patch's name: another tool's patch, say.
inline std::string foreign_patch_message(const std::string& path) {
    return "The file \"" + escaped_text(path) +
           "\" is not a patch of this program; choose another name or add --force.";
}

inline std::string output_folder_message(const std::string& path) {
    return "Cannot write \"" + escaped_text(path) +
           "\": its folder is missing or read-only; choose another folder.";
}

inline std::string new_image_suffix_message(const std::string& path, const std::string& suffix) {
    return "The new image \"" + escaped_text(path) + "\" must end in " + suffix +
           ", as the picked image is of that form.";
}

// A constant rather than a function, since no path or number goes into it; inline lets every unit
// that includes the header share one array.
inline constexpr char change_outside_track_message[] =
    "A change lies outside the data track; nothing was written.";

// A CHD read by the core itself.
inline std::string chd_needs_parent_message(const std::string& path) {
    return "The CHD \"" + escaped_text(path) +
           "\" needs its parent CHD; make a complete one with: chdman copy -i \"" +
           escaped_text(path) + "\" -o complete.chd";
}

inline std::string chd_damaged_hunk_message(const std::string& path, uint64_t hunk) {
    return "The CHD \"" + escaped_text(path) + "\" is damaged at hunk " + std::to_string(hunk) +
           ".";
}

// The parts of a CHD before its hunks: its header, its map of hunks, its track list.
inline std::string chd_damaged_part_message(const std::string& path, const std::string& part) {
    return "The CHD \"" + escaped_text(path) + "\" is damaged in its " + part + ".";
}

inline std::string chd_unknown_codec_message(const std::string& path, const std::string& codec) {
    return "The CHD \"" + escaped_text(path) + "\" uses the codec " + escaped_text(codec) +
           ", which this program cannot read.";
}

inline std::string chd_old_version_message(const std::string& path, uint32_t version) {
    return "The CHD \"" + escaped_text(path) + "\" is of version " + std::to_string(version) +
           "; convert it with: chdman copy -i \"" + escaped_text(path) + "\" -o new.chd";
}
