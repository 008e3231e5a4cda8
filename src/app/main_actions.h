// What the Randomize, Import and Export buttons do, with their message boxes.
#pragma once

#include "jobs/jobs.h"

class Action_rules;
class QWidget;
struct Widget_handles;

inline constexpr char randomize_success_message[] = "Randomizing has been done Successfully";

class Main_actions {
  public:
    Main_actions(QWidget& gui, const Widget_handles& handles, const Action_rules& rules,
                 Job_settings settings)
        : gui_(gui), handles_(handles), rules_(rules), settings_(std::move(settings)) {}

    // The test job in test mode, the randomize job otherwise. Every failure goes into an
    // "Error" box with its message unchanged; a success shows its seed in the seed label.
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
};
