// What the Randomize, Import and Export buttons do, with their message boxes.
#pragma once

#include "jobs/jobs.h"

class Action_rules;
class Settings_box;
class QWidget;
struct Widget_handles;

inline constexpr char randomize_success_message[] = "Randomizing has been done Successfully";
// Further lines of the "Info" box after a job: FOLDER is the test folder, LOG the option log's
// full path.
inline constexpr char test_folder_line[] = "The files are in \"%1\"; the image was not changed.";
inline constexpr char option_log_line[] = "The option log is \"%1\".";
// SPOILER: the spoiler's full path, when one was written.
inline constexpr char spoiler_line[] = "The spoiler is \"%1\".";
// After the success line, what a job that left the image alone wrote (PATH in full), and for a
// patch where emulators look for it: PATCH and IMAGE are the two file names.
inline constexpr char patch_use_line[] =
    "Emulators apply the patch when it lies beside the image with the same name (%1 beside %2).";
inline constexpr char save_new_image_title[] = "Save the new image";
// Asked (in a replace_file_title box) before a file the player did not name is replaced: by a
// patch, a file no earlier run wrote (another tool's patch, say; %1 its path); by a new image
// under a free name, its other files that are there already (a cue sheet's tracks; %1 their
// names).
inline constexpr char replace_foreign_file_question[] =
    "\"%1\" is there already and is not a patch of KRV Randomizer. Replace it with the new patch?";
inline constexpr char replace_taken_files_question[] =
    "Files of the new image are there already: %1. Replace them?";

class Main_actions {
  public:
    Main_actions(QWidget& gui, const Widget_handles& handles, const Action_rules& rules,
                 Job_settings settings, Settings_box& settings_box)
        : gui_(gui),
          handles_(handles),
          rules_(rules),
          settings_(std::move(settings)),
          settings_box_(settings_box) {}

    // The test job in test mode, the randomize job otherwise, with the multiplier as typed,
    // into the output chosen: the image, a new image named in a save dialog first (nothing runs
    // on Cancel; a name the dialog confirmed replacing is replaced with its other files, and
    // when the name was free its other files already there only on a Yes), or STEM.ppf beside the
    // image (an earlier run's patch is replaced; any other file there only when the player says
    // so).
    // Every failure goes into an "Error" box with its message unchanged and, where one fits, a
    // line on what to do; a Cancel into an "Info" box. A success shows its seed, settings code
    // and checksum in the seed label and an "Info" box that names the test folder (test job),
    // the new image or the patch, the option log and the spoiler when one was written. After the
    // job's boxes, the keyboard is back where it was when the job started.
    void randomize();
    // The test job, as Randomize runs it in test mode: the menu's "Test run (no image written)".
    void test_run();
    // Import and export show a std::runtime_error in an "Error" box; anything else ends the
    // program through the guard.
    void import_files();
    void export_files();

  private:
    void run_randomize(QWidget* return_focus, bool is_test, const Job_output& output);

    QWidget& gui_;
    const Widget_handles& handles_;
    const Action_rules& rules_;
    Job_settings settings_;
    Settings_box& settings_box_;
};
