// The settings-code box of the main window: Copy, Apply, the "Write spoiler" check box and
// what the seed label shows after a job.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "jobs/jobs.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
struct Widget_handles;

inline constexpr char settings_code_edit_box_name[] = "settingsCodeEditBox";
inline constexpr char settings_copy_button_name[] = "settingsCopyButton";
inline constexpr char settings_apply_button_name[] = "settingsApplyButton";
inline constexpr char spoiler_check_box_name[] = "spoilerCheckBox";
// Beside the option log, whatever folder the log is in.
inline constexpr char spoiler_file_name[] = "krv_randomizer_spoiler.txt";

class Settings_box : public QObject {
  public:
    // Finds its widgets below form; throws "Layout " + entry + " lacks widget " + name.
    Settings_box(QWidget& form, const std::string& entry, QWidget& gui,
                 const Widget_handles& handles);

    // The job settings with the spoiler next to the log when "Write spoiler" is checked.
    Job_settings job_settings(Job_settings settings) const;
    // After a successful randomize or test job: the seed label shows the seed and the checksum,
    // the code box the job's code, and Copy gives that code until an option or the seed changes.
    void show_job(const Job_result& result);

    // Copy: the code of the last job, else of the options shown and the seed box, into the box
    // and the clipboard. An empty seed box first gets a new seed from the clock; one that holds
    // no seed gives the "Error" box of the seed.
    void copy();
    // Apply (the button, or Enter in the box): the code in the box sets every option widget and the
    // seed box, or an "Error" box says "Not a valid settings code: " and the text, and nothing
    // changes.
    void apply();

    QLineEdit* code_edit_box() const { return code_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* apply_button() const { return apply_; }
    QCheckBox* spoiler_check_box() const { return spoiler_; }

  private:
    void forget_job_on_changes();

    QWidget& gui_;
    const Widget_handles& handles_;
    QLineEdit* code_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* apply_ = nullptr;
    QCheckBox* spoiler_ = nullptr;
    std::string job_code_;  // the last job's code; empty once an option or the seed changed
};

// The seed label's text after a job: seed and checksum.
QString job_label_text(const Job_result& result);
