// Where a randomize job's result goes, as a table of rows: in place, a new image, a patch. A row
// says everything the front ends need of its output (its command-line option, the window's and
// the page's choice texts, how hints name it, the name it offers) and makes the sink that writes
// it. A new output is one row in output_rows() and one unit (output_*.cpp).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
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
    // What it is kept as between runs ("newImage"), whatever the order of the rows.
    const char* word = nullptr;
    // "New image": the summary line, the window's result and its hints; null for in place.
    const char* short_name = nullptr;
    const char* window_text = nullptr;  // the window's choice
    const char* page_text = nullptr;    // the page's choice; null where the page lacks it
    const char* page_help = nullptr;    // the line under it
    const char* option = nullptr;       // the command line's "--output"; null for none
    const char* value_name = nullptr;   // "NEW"
    const char* usage = nullptr;        // the usage line's text after the option
    bool takes_force = false;           // whether --force (a taken name replaced) goes with it
    // Whether the job reads the data files from a folder; otherwise from the pick itself.
    bool needs_data_folder = false;
    // How the pick is opened: to write in place, or to read under a shared lock.
    Image_access access = Image_access::read_only;
    // The name offered beside the pick; null where the output has no file of its own.
    std::filesystem::path (*default_path)(const std::filesystem::path& pick) = nullptr;
    // Whether the player names the file (a save dialog), or the output takes default_path.
    bool player_names_it = false;
    // A file at the output's name that it may replace without asking: its own earlier output.
    bool (*replaces_freely)(const std::filesystem::path& path) = nullptr;
    std::unique_ptr<Output_sink> (*make)(const Output_request& request) = nullptr;
    // What the summary and the window add after the output's line, from the disc's ID; null
    // for nothing.
    std::string (*note)(const std::string& disc_id) = nullptr;
};

// What the summary and the window add after row's line for the disc (row.note); none for a row
// without a note or a disc without an ID.
std::optional<std::string> output_note(const Output_row& row, const std::string& disc_id);

std::span<const Output_row* const> output_rows();
// The row kept as word; null for a word of no row.
const Output_row* output_by_word(std::string_view word);

// The rows, one per unit.
extern const Output_row in_place_output;
extern const Output_row new_image_output;
extern const Output_row patch_output;
