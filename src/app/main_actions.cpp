#include "app/main_actions.h"

#include <QLabel>
#include <QLineEdit>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/action_rules.h"
#include "app/chd_progress_dialog.h"
#include "app/guard.h"
#include "app/multiplier_field.h"
#include "app/option_reader.h"
#include "app/settings_box.h"
#include "app/widget_handles.h"
#include "app/window_stack.h"
#include "image/image_session.h"
#include "image/paths.h"
#include "jobs/messages.h"

namespace {
constexpr char info_title[] = "Info";
constexpr char error_title[] = "Error";

std::string text_of(const QLineEdit* box) {
    return box->text().toStdString();
}

QString path_text(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// The success line, then where the test files went, then the option log.
QString randomize_report(const Job_result& result, bool is_test, const std::string& folder,
                         const Job_settings& settings) {
    QStringList lines{QString::fromLatin1(randomize_success_message)};
    if (is_test) {
        const std::filesystem::path test_folder = result.files.empty()
                                                      ? std::filesystem::path(folder + "_test")
                                                      : result.files.front().path.parent_path();
        lines.append(QString::fromLatin1(test_folder_line).arg(path_text(test_folder)));
    }
    lines.append(QString::fromLatin1(option_log_line)
                     .arg(path_text(std::filesystem::absolute(settings.log_file))));
    return lines.join(u'\n');
}

void show_error(QWidget& gui, const std::exception& error) {
    show_message_box(gui, QString::fromLatin1(error_title), QString::fromUtf8(error.what()));
}

// An interrupted job's image is put back before the next job uses it, and the user is told.
void put_back_interrupted_job(QWidget& gui, const std::string& image) {
    if (const auto notice = play_back_interrupted_job(image)) {
        show_message_box(gui, QString::fromLatin1(info_title), QString::fromUtf8(*notice));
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

// Import and export let only runtime errors into the box.
template <class Job>
void run_transfer(QWidget& gui, Job job, const char* success) {
    try {
        const Job_result result = job();
        show_message_box(gui, QString::fromLatin1(info_title), success_text(success, result));
    } catch (const std::runtime_error& error) {
        show_error(gui, error);
    } catch (const std::exception& error) {
        end_through_guard(error);
    }
}
}  // namespace

void Main_actions::randomize() {
    try {
        commit_multiplier(*handles_.multiplier_edit_box, *handles_.multiplier_spin_button);
        const Option_set options = read_options(handles_);
        const std::string folder = text_of(handles_.enemyset_bin_edit_box);
        const bool is_test = rules_.is_randomized_test();
        if (!is_test) {
            put_back_interrupted_job(gui_, text_of(handles_.krv_bin_edit_box));
        }
        const Job_settings settings = settings_box_.job_settings(settings_);
        Chd_progress_dialog progress(gui_);
        const Job_result result = is_test
                                      ? test_job(folder, options, settings)
                                      : randomize_job(text_of(handles_.krv_bin_edit_box), folder,
                                                      options, settings, progress.hook());
        settings_box_.show_job(result);
        show_message_box(gui_, QString::fromLatin1(info_title),
                         randomize_report(result, is_test, folder, settings));
    } catch (const std::exception& error) {
        show_error(gui_, error);
    }
}

void Main_actions::import_files() {
    run_transfer(
        gui_,
        [this] {
            put_back_interrupted_job(gui_, text_of(handles_.krv_bin_edit_box));
            Chd_progress_dialog progress(gui_);
            return import_job(text_of(handles_.krv_bin_edit_box),
                              text_of(handles_.enemyset_bin_edit_box), progress.hook());
        },
        import_success_message);
}

void Main_actions::export_files() {
    run_transfer(
        gui_,
        [this] {
            put_back_interrupted_job(gui_, text_of(handles_.krv_bin_edit_box));
            Chd_progress_dialog progress(gui_);
            return export_job(text_of(handles_.krv_bin_edit_box),
                              text_of(handles_.enemyset_bin_edit_box), progress.hook());
        },
        export_success_message);
}
