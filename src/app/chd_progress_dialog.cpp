/*
 * Shows a running job's progress through two callbacks: one turns stage reports into a label and a
 * bar value, the other tells the job whether to stop. The window is built on the first report and
 * closed by the destructor. Both callbacks process pending events, which keeps the window drawn
 * and lets a click on Cancel arrive while the job holds the thread.
 */
#include "app/chd_progress_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/child_window.h"
#include "app/window_stack.h"

namespace {
constexpr int percent_steps = 1000;  // a tenth of a percent per step
constexpr int progress_width = 360;
}  // namespace

QString progress_label(const QString& stage, int step, int steps) {
    return QStringLiteral("chdman: %1 (step %2 of %3)").arg(stage).arg(step).arg(steps);
}

QString progress_text(const Child_window& window) {
    const auto* label = window.findChild<QLabel*>(QStringLiteral("chdProgressLabel"));
    return label != nullptr ? label->text() : QString();
}

// Gives -1 when the window has no bar, which no real progress value can be.
int progress_value(const Child_window& window) {
    const auto* bar = window.findChild<QProgressBar*>();
    return bar != nullptr ? bar->value() : -1;
}

// Empty when no report ever came, as then no window was opened.
Chd_progress_dialog::~Chd_progress_dialog() {
    if (close_) {
        close_();
    }
}

// Both callbacks capture this object, so it must outlive the job that holds them.
Image_progress Chd_progress_dialog::hook() {
    Image_progress progress;
    progress.report = [this](const std::string& stage, double percent) {
        show(QString::fromStdString(stage), percent);
    };
    progress.cancelled = [this] { return cancelled(); };
    return progress;
}

// With weights 4, 8 and 3, "Compressing" at 50 percent gives (4 + 0.5 * 8) * 1000 / 15, cut to
// 533. The first stage of a given name counts, and the loop runs on after the match because the
// total needs all weights.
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
    // Also guards the division below. The last stage stays as it was, so the label keeps its step
    // number.
    if (index < 0 || total == 0) {
        return last_value_;
    }
    last_stage_ = index;
    const double share = std::clamp(percent, 0.0, 100.0) / 100.0;
    const int value =
        static_cast<int>((before + share * stages_[index].weight) * percent_steps / total);
    last_value_ = std::max(last_value_, value);  // the bar never runs back
    return last_value_;
}

void Chd_progress_dialog::show(const QString& stage, double percent) {
    // Must come before the label is made, since it updates the stage index that the label's step
    // number uses.
    const int value = overall(stage, percent);
    const QString label =
        progress_label(stage, last_stage_ + 1, std::max(1, static_cast<int>(stages_.size())));
    if (!window_) {
        // Text and bar are set before the first frame, which so never shows an empty window.
        window_ = new Child_window(gui_);
        window_->setObjectName(chd_progress_name);
        window_->set_title(QStringLiteral("CHD image"));
        auto* content = new QWidget(&window_->content());
        auto* layout = new QVBoxLayout(content);
        label_ = new QLabel(label, content);
        label_->setObjectName(QStringLiteral("chdProgressLabel"));
        bar_ = new QProgressBar(content);
        bar_->setRange(0, percent_steps);
        bar_->setValue(value);
        bar_->setAccessibleName(QStringLiteral("CHD image progress"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), content);
        cancel->setObjectName(QStringLiteral("chdProgressCancel"));
        cancel->setAutoDefault(true);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        content->setFixedWidth(progress_width);
        window_->content_layout().addWidget(content);
        // The flag is only set here, never cleared; the job stops once it asks. The window is the
        // connection's context, so the connection ends with it.
        QObject::connect(cancel, &QPushButton::clicked, window_, [this] { cancelled_ = true; });
        QObject::connect(window_, &Child_window::close_requested, window_,
                         [this] { cancelled_ = true; });
        close_ = open_window_with_focus(gui_, *window_, Focused_use::work);
        window_->adjustSize();
        cancel->setFocus(Qt::OtherFocusReason);
    }
    label_->setText(label);
    bar_->setValue(value);
    QCoreApplication::processEvents();
}

bool Chd_progress_dialog::cancelled() {
    if (!window_) {
        return false;
    }
    // Lets a waiting click set the flag before it is read, so Cancel is heard between reports too.
    QCoreApplication::processEvents();
    return cancelled_;
}
