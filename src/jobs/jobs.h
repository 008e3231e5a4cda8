// The four jobs: randomize, test, export and import.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/disc_file.h"
#include "image/disc_patch.h"
#include "image/image_forms.h"
#include "image/image_progress.h"
#include "image/sector_geometry.h"
#include "jobs/option_set.h"
#include "jobs/output_rows.h"

// The project version of the build files.
inline constexpr char program_version[] = KRV_VERSION;

// Where a randomize job puts its result: into the picked image (the default), or into a new
// image or a PPF patch, which leave the pick as it was and need no data folder.
struct Job_output {
    const Output_row* row = &in_place_output;
    std::filesystem::path path;  // NEW or PATCH, as the user gave it
    bool force = false;          // a taken name is replaced
};

// Where a job finds and puts what is not in the image or the folder.
struct Job_settings {
    // Folder of chaos_model.config and exception_skill.config, exactly; empty: each file is
    // found by the resource lookup (platform/resource_lookup.h).
    std::filesystem::path config_dir;
    // The option log; "krv_randomizer.log" in the working directory by default.
    std::filesystem::path log_file = "krv_randomizer.log";
    // Spoiler file of every changed field; empty for none.
    std::filesystem::path spoiler_file;
    // Randomize only: where the result goes.
    Job_output output;
};

struct Written_file {
    std::string name;            // "ENEMYSET.BIN"
    std::filesystem::path path;  // the file written, or the image for the randomize job
    uint32_t records = 0;
    uint32_t changed_records = 0;
    // An export into a folder that held no earlier file of that name: nothing was "changed".
    bool new_file = false;
};

struct Job_result {
    uint32_t seed = 0;
    // Randomize and test only: the job's settings code and the checksum of the written files.
    std::string settings_code;
    std::string checksum;
    std::vector<Written_file> files;
    // Where an export moved the folder's earlier, differing files; empty when none.
    std::filesystem::path replaced_folder;
    // The data folder when the export had to make it; empty when it existed.
    std::filesystem::path created_folder;
    // What went wrong without failing the job (an option log that could not be written).
    std::vector<std::string> warnings;
    // Randomize: where the result went (a new image or a patch is named on its own line), and
    // the disc's ID (ZEBQ_473.82) as the disc holds it.
    Job_output output;
    std::string disc_id;
    // The image held the journal of an interrupted job, which was put back before this job:
    // what the user is told of it.
    std::optional<std::string> notice;
};

// Every job throws std::exception (mostly std::runtime_error) with the user's message and
// leaves the image and the data folder as they were on failure. Image path and folder are
// UTF-8 text. The image may be any form of forms (raw, cue sheet, CloneCD, CHD); progress
// follows chdman's work on a CHD, and its Cancel ends the job with Job_cancelled, nothing
// changed. A job that finds the journal of an interrupted job on its image puts that job's
// writes back first; the notice comes in the result, or as an Interrupted_job_notice around
// the job's own failure.
// randomize_job follows settings.output: with a new image or a patch the image is only read
// (under a shared lock), data_folder may be empty (the data files then come from the image),
// and every file in the result names the output.
Job_result randomize_job(const std::string& image_path, const std::string& data_folder,
                         const Option_set& options, const Job_settings& settings,
                         const Image_progress& progress = {},
                         Image_form_table forms = image_forms());

// A disc as the jobs see it: they read it and hand their changes to a Patch_sink, and know no
// path or handle behind it.
struct Job_disc {
    const Disc_file& file;
    // The image as the user gave it: the messages and the option log name it.
    std::string name;
    // How the sectors lie in file.
    Sector_geometry geometry;
    // The files behind the disc (the pick and its data track), so that no output of the job is
    // one of them; empty where the disc is no file of this system.
    std::vector<std::filesystem::path> files;
};

class Image_session;
// The disc of an opened session: its data track, named as the user picked it, with the pick and
// the data track as the files behind it.
Job_disc job_disc(const Image_session& session);

// The randomize job on an opened disc: checks the game's file table, takes the five data files
// from data_folder (UTF-8), or with none from the disc itself, runs the randomizers, writes the
// spoiler, hands the changed runs to sink, and last writes the option log. A failure before
// sink.apply leaves the disc as it was; sink.apply leaves it so itself.
Job_result randomize_disc(const Job_disc& disc, const std::optional<std::string>& data_folder,
                          const Option_set& options, const Job_settings& settings,
                          Patch_sink& sink);
Job_result test_job(const std::string& data_folder, const Option_set& options,
                    const Job_settings& settings);
Job_result export_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress = {}, Image_form_table forms = image_forms());
Job_result import_job(const std::string& image_path, const std::string& data_folder,
                      const Image_progress& progress = {}, Image_form_table forms = image_forms());
