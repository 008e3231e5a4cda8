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

class Main_actions {
  public:
    Main_actions(QWidget& gui, const Widget_handles& handles, const Action_rules& rules,
                 Job_settings settings, Settings_box& settings_box)
        : gui_(gui),
          handles_(handles),
          rules_(rules),
          settings_(std::move(settings)),
          settings_box_(settings_box) {}

    // The test job in test mode, the randomize job otherwise, with the multiplier as typed.
    // Every failure goes into an "Error" box with its message unchanged and, where one fits, a
    // line on what to do; a Cancel into an "Info" box. A success shows its seed, settings code
    // and checksum in the seed label and an "Info" box that names the test folder (test job),
    // the option log and the spoiler when one was written. After the job's boxes, the keyboard
    // is back where it was when the job started.
    void randomize();
    // Import and export show a std::runtime_error in an "Error" box; anything else ends the
    // program through the guard.
    void import_files();
    void export_files();

  private:
    QWidget& gui_;
    const Widget_handles& handles_;
    const Action_rules& rules_;
    Job_settings settings_;
    Settings_box& settings_box_;
};
