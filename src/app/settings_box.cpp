/*
 * Translates between the option widgets and a settings code that players can pass on. After a job,
 * show_job stores the job's own code in job_code_, and copy hands that out as long as it is there.
 * Any change signal from an option widget clears it, after which copy builds a code from the
 * widgets. apply goes the other way, from code to widgets, and both report failures in a message
 * box.
 */
#include "app/settings_box.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <exception>

#include "app/option_reader.h"
#include "app/option_writer.h"
#include "app/widget_handles.h"
#include "app/window_stack.h"
#include "jobs/option_code.h"

namespace {
void show_error(QWidget& gui, const std::exception& error) {
    show_message_box(gui, Box_kind::error, QString::fromUtf8(error.what()));
}

// A new seed as a job without one takes it: the clock's seconds.
uint32_t fresh_seed() {
    // The cast keeps the low 32 bits of the seconds, which is the range of a seed.
    return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
}
}  // namespace

QString job_label_text(const Job_result& result) {
    // No-break spaces keep each name with its value where a narrow label wraps.
    return QStringLiteral("Seed:\u00A0%1   Checksum:\u00A0%2")
        .arg(result.seed)
        .arg(QString::fromStdString(result.checksum));
}

Settings_box::Settings_box(QWidget& form, const std::string& entry, QWidget& gui,
                           const Widget_handles& handles)
    : QObject(&form), gui_(gui), handles_(handles) {
    // All four lookups come before the first connection, so a layout that lacks a widget throws
    // before any signal is wired up.
    code_ = find_widget<QLineEdit>(form, entry, settings_code_edit_box_name);
    copy_ = find_widget<QPushButton>(form, entry, settings_copy_button_name);
    apply_ = find_widget<QPushButton>(form, entry, settings_apply_button_name);
    spoiler_ = find_widget<QCheckBox>(form, entry, spoiler_check_box_name);
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    // Enter in the box applies the code in it, never a job with the options still shown.
    connect(code_, &QLineEdit::returnPressed, this, [this] { apply(); });
    forget_job_on_changes();
}

void Settings_box::forget_job_on_changes() {
    // Programmatic changes count as well as the player's: apply clears the job's code through
    // these signals whenever it alters a widget.
    const auto forget = [this] { job_code_.clear(); };
    for (const Option_widgets& widgets : handles_.options) {
        for (QRadioButton* button : widgets.buttons) {
            if (button != nullptr) {
                connect(button, &QAbstractButton::toggled, this, forget);
            }
        }
        if (auto* box = qobject_cast<QCheckBox*>(widgets.widget)) {
            connect(box, &QAbstractButton::toggled, this, forget);
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(widgets.widget)) {
            connect(spin, &QDoubleSpinBox::valueChanged, this, forget);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widgets.widget)) {
            connect(edit, &QLineEdit::textChanged, this, forget);
        }
    }
}

Job_settings Settings_box::job_settings(Job_settings settings) const {
    if (spoiler_->isChecked()) {
        // Only the file name of the log is replaced: a log at out/log.txt puts the spoiler at
        // out/krv_randomizer_spoiler.txt. When the box is unchecked, spoiler_file stays as the
        // caller passed it.
        settings.spoiler_file = settings.log_file.parent_path() / spoiler_file_name;
    }
    return settings;
}

void Settings_box::show_job(const Job_result& result) {
    handles_.seed_label->setText(job_label_text(result));
    code_->setText(QString::fromStdString(result.settings_code));
    // Kept apart from the edit box, whose text the player may overwrite; copy goes by this value
    // and not by what the box holds.
    job_code_ = result.settings_code;
}

void Settings_box::copy() {
    try {
        std::string code = job_code_;
        if (code.empty()) {
            // Reading the options throws when the seed box holds no seed, which leaves the code
            // box and the clipboard as they were.
            Option_set options = read_options(handles_);
            if (!options.seed) {
                // A code always holds a seed: an empty box gets a new one, shown there, so
                // that the code and the next job agree.
                options.seed = fresh_seed();
                handles_.seed_edit_box->setText(QString::number(*options.seed));
            }
            code = option_code(options, *options.seed);
        }
        const QString text = QString::fromStdString(code);
        code_->setText(text);
        code_->selectAll();
        QGuiApplication::clipboard()->setText(text);
    } catch (const std::exception& error) {
        show_error(gui_, error);
    }
}

void Settings_box::apply() {
    try {
        // The whole code is decoded before any widget is touched, so a bad one throws while the
        // options on screen are still unchanged.
        const Option_set options = options_from_code(code_->text().toStdString());
        write_options(handles_, options);
        // The code is written again from the decoded options, so the box shows it in the form
        // option_code gives. The seed is dereferenced without a test because a code always holds
        // one.
        code_->setText(QString::fromStdString(option_code(options, *options.seed)));
    } catch (const std::exception& error) {
        show_error(gui_, error);
    }
}
