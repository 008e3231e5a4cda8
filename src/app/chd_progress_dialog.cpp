#include "app/chd_progress_dialog.h"

#include <QCoreApplication>

namespace {
constexpr int percent_steps = 1000;  // a tenth of a percent per step
}  // namespace

Chd_progress_dialog::~Chd_progress_dialog() {
    delete dialog_.data();
}

Image_progress Chd_progress_dialog::hook() {
    Image_progress progress;
    progress.report = [this](const std::string& stage, double percent) {
        show(QString::fromStdString(stage), percent);
    };
    progress.cancelled = [this] { return cancelled(); };
    return progress;
}

void Chd_progress_dialog::show(const QString& stage, double percent) {
    if (!dialog_) {
        dialog_ = new QProgressDialog(&parent_);
        dialog_->setObjectName(QStringLiteral("chdProgressDialog"));
        dialog_->setWindowTitle(QStringLiteral("CHD image"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setRange(0, percent_steps);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    dialog_->setLabelText(QStringLiteral("chdman: %1").arg(stage));
    dialog_->setValue(static_cast<int>(percent * percent_steps / 100));
    QCoreApplication::processEvents();
}

bool Chd_progress_dialog::cancelled() {
    if (!dialog_) {
        return false;
    }
    QCoreApplication::processEvents();
    return dialog_ && dialog_->wasCanceled();
}
