// Where a randomize job's result goes, as a table of rows: in place, a new image, a patch. A row
// says everything the front ends need of its output (its command-line option, the window's and
// the page's choice texts, how hints name it, the name it offers) and makes the sink that writes
// it. A new output is one row in output_rows() and one unit (output_*.cpp).
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/disc_patch.h"
#include "image/image_forms.h"
#include "jobs/option_set.h"

class Image_session;
struct Job_output;

// What a row's sink is made from: the job's session, the output as the user chose it, and the
// job's options with their seed drawn (a patch's header holds the settings code).
struct Output_request {
    Image_session& session;
    const Job_output& output;
    const Option_set& options;
};

struct Output_row {
    const char* word;         // what it is kept as between runs ("newImage"), whatever the order
    const char* short_name;   // "New image": the summary line, the window's result and hints
    const char* window_text;  // the window's choice
    const char* page_text;    // the page's choice; null where the page does not offer it
    const char* page_help;    // the line under it
    const char* option;       // the command line's "--output"; null: the choice without one
    const char* value_name;   // "NEW"
    const char* usage;        // the usage line's text after the option
    bool takes_force;         // whether --force (a taken name replaced) goes with it
    // Whether the job reads the data files from a folder; otherwise from the pick itself.
    bool needs_data_folder;
    // How the pick is opened: to write in place, or to read under a shared lock.
    Image_access access;
    // The name offered beside the pick; null where the output has no file of its own.
    std::filesystem::path (*default_path)(const std::filesystem::path& pick);
    // Whether the player names the file (a save dialog), or the output takes default_path.
    bool player_names_it;
    // A file at the output's name that it may replace without asking: its own earlier output.
    bool (*replaces_freely)(const std::filesystem::path& path);
    std::unique_ptr<Output_sink> (*make)(const Output_request& request);
};

std::span<const Output_row* const> output_rows();
// The row kept as word; null for a word of no row.
const Output_row* output_by_word(std::string_view word);

// The rows, one per unit.
extern const Output_row in_place_output;
extern const Output_row new_image_output;
extern const Output_row patch_output;
