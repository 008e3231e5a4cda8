#include "app/main_actions.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/action_rules.h"
#include "app/chd_progress_dialog.h"
#include "app/guard.h"
#include "app/job_hints.h"
#include "app/multiplier_field.h"
#include "app/option_reader.h"
#include "app/output_choice.h"
#include "app/path_text.h"
#include "app/settings_box.h"
#include "app/widget_handles.h"
#include "app/window_stack.h"
#include "image/image_session.h"
#include "image/new_image_names.h"
#include "image/paths.h"
#include "image/ppf_patch.h"
#include "jobs/messages.h"

namespace {
// A path box as the jobs read it: cleaned of what pasting brings along.
std::string text_of(const QLineEdit* box) {
    return clean_path(box->text()).toStdString();
}

QString path_text(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// For a new image or a patch, the file written; for a patch also where emulators look for it.
QStringList output_lines(const Job_output& output, const std::string& image,
                         const std::string& disc_id) {
    // An in-place job's output names no file.
    if (output.row->short_name == nullptr) {
        return {};
    }
    QStringList lines{QString::fromUtf8(output.row->short_name) + QStringLiteral(": ") +
                      path_text(std::filesystem::absolute(output.path))};
    if (output.row == &patch_output) {
        lines.append(QString::fromLatin1(patch_use_line)
                         .arg(path_text(output.path.filename()),
                              path_text(path_from_utf8(image).filename())));
    }
    if (const auto note = output_note(*output.row, disc_id)) {
        lines.append(QString::fromStdString(*note));
    }
    return lines;
}

// Where the test job wrote its files: the folder of the first, else DIR_test.
std::filesystem::path test_folder_of(const Job_result& result, const std::string& folder) {
    return result.files.empty() ? std::filesystem::path(folder + "_test")
                                : result.files.front().path.parent_path();
}

// What a randomize job wrote, for "Show in folder": the test folder, the new image or the
// patch, else the image itself.
QString written_by(const Job_result& result, bool is_test, const std::string& image,
                   const std::string& folder) {
    if (is_test) {
        return path_text(std::filesystem::absolute(test_folder_of(result, folder)));
    }
    if (!result.output.path.empty()) {
        return path_text(std::filesystem::absolute(result.output.path));
    }
    return QString::fromStdString(image);
}

// The success line, then where the test files, the new image or the patch went, the option log
// and the spoiler.
QString randomize_report(const Job_result& result, bool is_test, const std::string& image,
                         const std::string& folder, const Job_settings& settings) {
    QStringList lines{QString::fromLatin1(randomize_success_message)};
    lines.append(output_lines(result.output, image, result.disc_id));
    if (is_test) {
        lines.append(
            QString::fromLatin1(test_folder_line).arg(path_text(test_folder_of(result, folder))));
    }
    lines.append(QString::fromLatin1(option_log_line)
                     .arg(path_text(std::filesystem::absolute(settings.log_file))));
    if (!settings.spoiler_file.empty()) {
        lines.append(QString::fromLatin1(spoiler_line)
                         .arg(path_text(std::filesystem::absolute(settings.spoiler_file))));
    }
    return lines.join(u'\n');
}

// What the job found and put back before it ran: an interrupted job's image.
void tell_notice(QWidget& gui, const std::optional<std::string>& notice, QWidget* return_focus) {
    if (notice) {
        show_message_box(gui, Box_kind::info, QString::fromUtf8(*notice), return_focus);
    }
}

// A job's failure: a Cancel is news, anything else an error with a hint where one fits; an
// interrupted job that the job had put back before it failed is told first.
void show_failure(QWidget& gui, const std::exception& error, Hint_wording hints,
                  QWidget* return_focus) {
    if (dynamic_cast<const Interrupted_job_notice*>(&error) != nullptr) {
        tell_notice(gui, std::string(error.what()), return_focus);
        try {
            std::rethrow_if_nested(error);
        } catch (const std::exception& failure) {
            show_failure(gui, failure, hints, return_focus);
        }
        return;
    }
    if (dynamic_cast<const Job_cancelled*>(&error) != nullptr) {
        show_message_box(gui, Box_kind::info, QString::fromUtf8(error.what()), return_focus);
    } else {
        show_message_box(gui, Box_kind::error, job_error_text(error, hints), return_focus);
    }
}

// The success text, and for an export that kept earlier files the line that says where.
QString success_text(const char* success, const Job_result& result) {
    QString text = QString::fromLatin1(success);
    if (!result.replaced_folder.empty()) {
        text +=
            QStringLiteral("\n") +
            QString::fromStdString(replaced_files_message(path_to_utf8(result.replaced_folder)));
    }
    return text;
}

// Runs go(force) at once, or after a Yes to question (with force true): nothing on a No.
void unless_refused(QWidget& gui, const QString& question, const std::function<void(bool)>& go) {
    if (question.isEmpty()) {
        go(false);
        return;
    }
    show_question_box(gui, QString::fromLatin1(replace_file_title), question, [go](bool yes) {
        if (yes) {
            go(true);
        }
    });
}

// A name the player did not choose (a patch beside the pick) is taken without asking only when
// it is free or holds the output's own earlier file: another file there (another tool's patch,
// say) is replaced only on a Yes.
QString replace_question(const Output_row& row, const std::filesystem::path& path) {
    const QString shown = path_text(path);
    if (!QFileInfo(shown).isFile() || (row.replaces_freely && row.replaces_freely(path))) {
        return {};
    }
    return QString::fromLatin1(replace_foreign_file_question)
        .arg(path_text(std::filesystem::absolute(path)));
}

// A new image under chosen replaces names that are taken only after a Yes. The dialog asked
// before it let a taken name through, and the new image under it goes with its other files;
// under a free name, other files of it that are there already (tracks of an earlier image,
// say) are asked about here.
QString new_image_question(const QString& pick, const QString& chosen) {
    if (QFileInfo::exists(chosen)) {
        return {};
    }
    const QStringList taken = taken_companion_files(pick, chosen);
    if (taken.isEmpty()) {
        return {};
    }
    return QString::fromLatin1(replace_taken_files_question)
        .arg(u'"' + taken.join(QStringLiteral("\", \"")) + u'"');
}

// Import and export let only runtime errors into the box; written is what the job wrote.
template <class Job>
void run_transfer(QWidget& gui, Job job, const char* success, Hint_wording hints,
                  QWidget* return_focus, const std::string& written) {
    try {
        const Job_result result = job();
        tell_notice(gui, result.notice, return_focus);
        show_message_box(gui, Box_kind::info, success_text(success, result), return_focus,
                         QString::fromStdString(written));
    } catch (const std::runtime_error& error) {
        show_failure(gui, error, hints, return_focus);
    } catch (const std::exception& error) {
        end_through_guard(error);
    }
}
}  // namespace

void Main_actions::randomize() {
    // The keyboard goes back here once the job's boxes are closed, wherever it went meanwhile.
    const QPointer<QWidget> focus = focus_in_window(gui_);
    const bool is_test = rules_.is_randomized_test();
    const Output_row& row = chosen_output(*handles_.output_combo_box);
    if (is_test || row.default_path == nullptr) {
        run_randomize(focus, is_test, Job_output{});
        return;
    }
    const std::string image = text_of(handles_.krv_bin_edit_box);
    if (!row.player_names_it) {
        const std::filesystem::path path = row.default_path(path_from_utf8(image));
        unless_refused(gui_, replace_question(row, path), [this, focus, output = &row, path](bool) {
            run_randomize(focus, false, Job_output{output, path, true});
        });
        return;
    }
    const QString pick = QString::fromStdString(image);
    show_save_file_window(
        gui_, QString::fromLatin1(save_new_image_title), suggested_new_image(pick),
        [this, focus, pick, output = &row](const QString& path) {
            // A name the dialog let through after its question goes with its other files.
            const bool confirmed = QFileInfo::exists(path);
            unless_refused(gui_, new_image_question(pick, path),
                           [this, focus, path, confirmed, output](bool force) {
                               run_randomize(
                                   focus, false,
                                   Job_output{output, std::filesystem::path(path.toStdU16String()),
                                              force || confirmed});
                           });
        });
}

void Main_actions::test_run() {
    run_randomize(focus_in_window(gui_), true, Job_output{});
}

void Main_actions::run_randomize(QWidget* return_focus, bool is_test, const Job_output& output) {
    const QPointer<QWidget> focus = return_focus;
    const std::string image = text_of(handles_.krv_bin_edit_box);
    const std::string folder = text_of(handles_.enemyset_bin_edit_box);
    try {
        commit_multiplier(*handles_.multiplier_edit_box, *handles_.multiplier_spin_button);
        const Option_set options = read_options(handles_);
        Job_settings settings = settings_box_.job_settings(settings_);
        settings.output = output;
        Chd_progress_dialog progress(gui_, writing_stages);
        const Job_result result =
            is_test ? test_job(folder, options, settings)
                    : randomize_job(image, folder, options, settings, progress.hook());
        settings_box_.show_job(result);
        tell_notice(gui_, result.notice, focus);
        show_message_box(gui_, Box_kind::info,
                         randomize_report(result, is_test, image, folder, settings), focus,
                         written_by(result, is_test, image, folder));
    } catch (const std::exception& error) {
        show_failure(gui_, error, is_test ? Hint_wording::import : Hint_wording::randomize, focus);
    }
}

void Main_actions::import_files() {
    const QPointer<QWidget> focus = focus_in_window(gui_);
    const std::string image = text_of(handles_.krv_bin_edit_box);
    const std::string folder = text_of(handles_.enemyset_bin_edit_box);
    run_transfer(
        gui_,
        [this, &image, &folder] {
            Chd_progress_dialog progress(gui_, writing_stages);
            return import_job(image, folder, progress.hook());
        },
        import_success_message, Hint_wording::import, focus, image);
}

void Main_actions::export_files() {
    const QPointer<QWidget> focus = focus_in_window(gui_);
    const std::string image = text_of(handles_.krv_bin_edit_box);
    const std::string folder = text_of(handles_.enemyset_bin_edit_box);
    run_transfer(
        gui_,
        [this, &image, &folder] {
            Chd_progress_dialog progress(gui_, export_stages);
            return export_job(image, folder, progress.hook());
        },
        export_success_message, Hint_wording::none, focus, folder);
}
