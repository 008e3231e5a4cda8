/*
 * Turns the progress reports of a multi-stage job into one bar that only moves forward. The hook's
 * report callback creates the dialog when first needed and updates it; its cancelled callback
 * polls the Cancel button. Both run the event loop briefly, which lets the window repaint and
 * receive clicks during the job.
 */
#include "app/chd_progress_dialog.h"

#include <QCoreApplication>
#include <algorithm>

#include "app/window_palette.h"

namespace {
constexpr int percent_steps = 1000;  // a tenth of a percent per step
}  // namespace

QString progress_label(const QString& stage, int step, int steps) {
    return QStringLiteral("chdman: %1 (step %2 of %3)").arg(stage).arg(step).arg(steps);
}

Chd_progress_dialog::~Chd_progress_dialog() {
    delete dialog_.data();
}

// The callbacks capture this, so the object must outlive the job that uses them.
Image_progress Chd_progress_dialog::hook() {
    Image_progress progress;
    progress.report = [this](const std::string& stage, double percent) {
        show(QString::fromStdString(stage), percent);
    };
    progress.cancelled = [this] { return cancelled(); };
    return progress;
}

int Chd_progress_dialog::overall(const QString& stage, double percent) {
    int index = -1;
    int before = 0;
    int total = 0;
    for (int i = 0; i < stages_.size(); ++i) {
        if (index < 0 && stages_[i].name == stage) {
            index = i;
            before = total;
        }
        total += stages_[i].weight;
    }
    if (index < 0 || total == 0) {
        return last_value_;
    }
    last_stage_ = index;
    const double share = std::clamp(percent, 0.0, 100.0) / 100.0;
    // With weights 1, 4, 8 and 3, Compressing at 50 percent gives (5 + 0.5 * 8) * 1000 / 16 =
    // 562.5, cut to 562.
    const int value =
        static_cast<int>((before + share * stages_[index].weight) * percent_steps / total);
    last_value_ = std::max(last_value_, value);  // the bar never runs back
    return last_value_;
}

void Chd_progress_dialog::show(const QString& stage, double percent) {
    const int value = overall(stage, percent);
    const QString label =
        progress_label(stage, last_stage_ + 1, std::max(1, static_cast<int>(stages_.size())));
    if (!dialog_) {
        // Text and bar are set before the first frame, which so never shows an empty dialog.
        dialog_ = new QProgressDialog(label, QStringLiteral("Cancel"), 0, percent_steps, &parent_);
        dialog_->setObjectName(QStringLiteral("chdProgressDialog"));
        dialog_->setWindowTitle(QStringLiteral("CHD image"));
        dialog_->setPalette(window_palette());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        // By default the dialog resets and hides itself on reaching its maximum; here it stays
        // until this object is destroyed.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setValue(value);
        dialog_->show();
    }
    dialog_->setLabelText(label);
    dialog_->setValue(value);
    QCoreApplication::processEvents();
}

bool Chd_progress_dialog::cancelled() {
    if (!dialog_) {
        return false;
    }
    QCoreApplication::processEvents();
    // Checked again because handling events may have deleted the dialog, which clears the guarded
    // pointer.
    return dialog_ && dialog_->wasCanceled();
}
