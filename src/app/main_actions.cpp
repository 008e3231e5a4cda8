#include "app/main_actions.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <exception>
#include <filesystem>
#include <optional>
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
QStringList output_lines(const Job_output& output, const std::string& image) {
    // An in-place job's output names no file.
    const auto written = [&output] { return path_text(std::filesystem::absolute(output.path)); };
    switch (output.kind) {
        case Job_output::Kind::in_place:
            break;
        case Job_output::Kind::new_image:
            return {QString::fromLatin1(new_image_line).arg(written())};
        case Job_output::Kind::patch:
            return {QString::fromLatin1(patch_line).arg(written()),
                    QString::fromLatin1(patch_use_line)
                        .arg(path_text(output.path.filename()),
                             path_text(path_from_utf8(image).filename()))};
    }
    return {};
}

// The success line, then where the test files, the new image or the patch went, the option log
// and the spoiler.
QString randomize_report(const Job_result& result, bool is_test, const std::string& image,
                         const std::string& folder, const Job_settings& settings) {
    QStringList lines{QString::fromLatin1(randomize_success_message)};
    lines.append(output_lines(result.output, image));
    if (is_test) {
        const std::filesystem::path test_folder = result.files.empty()
                                                      ? std::filesystem::path(folder + "_test")
                                                      : result.files.front().path.parent_path();
        lines.append(QString::fromLatin1(test_folder_line).arg(path_text(test_folder)));
    }
    lines.append(QString::fromLatin1(option_log_line)
                     .arg(path_text(std::filesystem::absolute(settings.log_file))));
    if (!settings.spoiler_file.empty()) {
        lines.append(QString::fromLatin1(spoiler_line)
                         .arg(path_text(std::filesystem::absolute(settings.spoiler_file))));
    }
    return lines.join(u'\n');
}

// A job's failure: a Cancel is news, anything else an error with a hint where one fits.
void show_failure(QWidget& gui, const std::exception& error, Hint_wording hints,
                  QWidget* return_focus) {
    if (dynamic_cast<const Job_cancelled*>(&error) != nullptr) {
        show_message_box(gui, Box_kind::info, QString::fromUtf8(error.what()), return_focus);
    } else {
        show_message_box(gui, Box_kind::error, job_error_text(error, hints), return_focus);
    }
}

// An interrupted job's image is put back before the next job uses it, and the user is told.
void put_back_interrupted_job(QWidget& gui, const std::string& image, QWidget* return_focus) {
    if (const auto notice = play_back_interrupted_job(image)) {
        show_message_box(gui, Box_kind::info, QString::fromUtf8(*notice), return_focus);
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

// The name a patch gets is not the player's choice, so only our own earlier patch goes without
// asking: another file there (another tool's patch, say) is replaced only on a Yes.
bool may_write_patch(QWidget& gui, const std::filesystem::path& patch) {
    const QString shown = path_text(patch);
    if (!QFileInfo(shown).isFile() || is_own_ppf_patch(patch)) {
        return true;
    }
    return QMessageBox::question(&gui, QString::fromLatin1(replace_file_title),
                                 QString::fromLatin1(replace_foreign_file_question)
                                     .arg(path_text(std::filesystem::absolute(patch))),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Whether the new image under chosen may be written (nothing when not), and whether it may
// replace names that are taken. The dialog asked before it let a taken name through, and the
// new image under it goes with its other files; under a free name, other files of it that
// are there already (tracks of an earlier image, say) are replaced only on a Yes.
std::optional<bool> new_image_force(QWidget& gui, const QString& pick, const QString& chosen) {
    if (QFileInfo::exists(chosen)) {
        return true;
    }
    const QStringList taken = taken_companion_files(pick, chosen);
    if (taken.isEmpty()) {
        return false;
    }
    const auto answer =
        QMessageBox::question(&gui, QString::fromLatin1(replace_file_title),
                              QString::fromLatin1(replace_taken_files_question)
                                  .arg(u'"' + taken.join(QStringLiteral("\", \"")) + u'"'),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? std::optional<bool>(true) : std::nullopt;
}

// Import and export let only runtime errors into the box.
template <class Job>
void run_transfer(QWidget& gui, Job job, const char* success, Hint_wording hints,
                  QWidget* return_focus) {
    try {
        const Job_result result = job();
        show_message_box(gui, Box_kind::info, success_text(success, result), return_focus);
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
    const Job_output::Kind kind = chosen_output(*handles_.output_combo_box);
    if (is_test || kind == Job_output::Kind::in_place) {
        run_randomize(focus, is_test, Job_output{});
        return;
    }
    const std::string image = text_of(handles_.krv_bin_edit_box);
    if (kind == Job_output::Kind::patch) {
        const std::filesystem::path patch = default_patch_path(image);
        // A Yes to replacing another program's file is --force.
        if (may_write_patch(gui_, patch)) {
            run_randomize(focus, false, Job_output{kind, patch, true});
        }
        return;
    }
    const QString pick = QString::fromStdString(image);
    show_save_file_window(
        gui_, QString::fromLatin1(save_new_image_title), suggested_new_image(pick),
        [this, focus, pick](const QString& path) {
            if (const auto force = new_image_force(gui_, pick, path)) {
                run_randomize(focus, false,
                              Job_output{Job_output::Kind::new_image,
                                         std::filesystem::path(path.toStdU16String()), *force});
            }
        });
}

void Main_actions::run_randomize(QWidget* return_focus, bool is_test, const Job_output& output) {
    const QPointer<QWidget> focus = return_focus;
    const std::string image = text_of(handles_.krv_bin_edit_box);
    const std::string folder = text_of(handles_.enemyset_bin_edit_box);
    try {
        commit_multiplier(*handles_.multiplier_edit_box, *handles_.multiplier_spin_button);
        const Option_set options = read_options(handles_);
        if (!is_test) {
            put_back_interrupted_job(gui_, image, focus);
        }
        Job_settings settings = settings_box_.job_settings(settings_);
        settings.output = output;
        Chd_progress_dialog progress(gui_, writing_stages);
        const Job_result result =
            is_test ? test_job(folder, options, settings)
                    : randomize_job(image, folder, options, settings, progress.hook());
        settings_box_.show_job(result);
        show_message_box(gui_, Box_kind::info,
                         randomize_report(result, is_test, image, folder, settings), focus);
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
        [this, &focus, &image, &folder] {
            put_back_interrupted_job(gui_, image, focus);
            Chd_progress_dialog progress(gui_, writing_stages);
            return import_job(image, folder, progress.hook());
        },
        import_success_message, Hint_wording::import, focus);
}

void Main_actions::export_files() {
    const QPointer<QWidget> focus = focus_in_window(gui_);
    const std::string image = text_of(handles_.krv_bin_edit_box);
    const std::string folder = text_of(handles_.enemyset_bin_edit_box);
    run_transfer(
        gui_,
        [this, &focus, &image, &folder] {
            put_back_interrupted_job(gui_, image, focus);
            Chd_progress_dialog progress(gui_, export_stages);
            return export_job(image, folder, progress.hook());
        },
        export_success_message, Hint_wording::none, focus);
}
