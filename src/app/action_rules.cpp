/*
 * Works out which action buttons are enabled from the text of the two path boxes and the chosen
 * output, read afresh on each call. The test-mode flag is the only state kept here, so callers
 * must report each dialog, output change and Left Control press or release for the buttons to
 * follow.
 */
#include "app/action_rules.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/output_choice.h"
#include "app/path_text.h"
#include "app/widget_handles.h"

namespace {
constexpr char randomize_caption[] = "Randomize";
constexpr char test_caption[] = "Test";
}  // namespace

bool Action_rules::has_image() const {
    return !clean_path(handles_.krv_bin_edit_box->text()).isEmpty();
}

bool Action_rules::has_folder() const {
    return !clean_path(handles_.enemyset_bin_edit_box->text()).isEmpty();
}

bool Action_rules::can_randomize() const {
    // With an image but no folder, this holds only for outputs that need no data folder; without
    // an image it never does.
    return has_image() &&
           (has_folder() || !chosen_output(*handles_.output_combo_box).needs_data_folder);
}

void Action_rules::enable_file_actions(bool enabled) {
    handles_.import_button->setEnabled(enabled);
    handles_.export_button->setEnabled(enabled);
}

void Action_rules::after_dialog() {
    handles_.randomize_button->setEnabled(can_randomize());
    enable_file_actions(has_image() && has_folder());
    handles_.test_run_action->setEnabled(has_folder());
}

void Action_rules::after_output_change() {
    if (!is_randomized_test_) {
        handles_.randomize_button->setEnabled(can_randomize());
    }
}

void Action_rules::enter_test_mode() {
    if (!has_folder()) {
        return;
    }
    is_randomized_test_ = true;
    handles_.randomize_button->setText(QString::fromLatin1(test_caption));
    handles_.randomize_button->setEnabled(true);
    enable_file_actions(false);
}

void Action_rules::leave_test_mode() {
    if (!has_folder()) {
        return;
    }
    is_randomized_test_ = false;
    handles_.randomize_button->setText(QString::fromLatin1(randomize_caption));
    // The folder is known to be filled here, so an image is all that any output still needs.
    if (has_image()) {
        enable_file_actions(true);
    } else {
        handles_.randomize_button->setEnabled(false);
    }
}
