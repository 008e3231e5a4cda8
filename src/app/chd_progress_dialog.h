// The progress of chdman's work on a CHD image, in a child window whose Cancel stops the job.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "image/image_progress.h"

class Child_window;
class QLabel;
class QProgressBar;
class QWidget;

inline constexpr char chd_progress_name[] = "chdProgressDialog";

// One of chdman's stages, and its share of the whole job's bar (relative to the others).
struct Chd_stage {
    QString name;
    int weight;
};
using Chd_stages = QList<Chd_stage>;

// chdman's stages in the order a job runs them: reading the header is quick, compressing the
// longest.
inline const Chd_stages export_stages{{QStringLiteral("Extracting"), 4}};
inline const Chd_stages writing_stages{{QStringLiteral("Extracting"), 4},
                                       {QStringLiteral("Compressing"), 8},
                                       {QStringLiteral("Verifying"), 3}};

class Chd_progress_dialog {
  public:
    // stages: what the job will run, in order; one bar shows them all. The window goes into gui,
    // over an overlay, like the other boxes; Cancel, Escape and its close button stop the job.
    Chd_progress_dialog(QWidget& gui, Chd_stages stages) : gui_(gui), stages_(std::move(stages)) {}
    ~Chd_progress_dialog();
    Chd_progress_dialog(const Chd_progress_dialog&) = delete;
    Chd_progress_dialog& operator=(const Chd_progress_dialog&) = delete;

    // The hook for a job. The dialog appears at chdman's first report only, so jobs on other
    // images never show it; it appears with its text and bar already set, and while it is up
    // the window keeps drawing and Cancel is heard.
    Image_progress hook();

  private:
    void show(const QString& stage, double percent);
    bool cancelled();
    // The whole job's progress in tenths of a percent, each stage by its weight; a stage not
    // in the list leaves the bar where it was.
    int overall(const QString& stage, double percent);

    QWidget& gui_;
    Chd_stages stages_;
    int last_stage_ = 0;
    int last_value_ = 0;
    bool cancelled_ = false;
    QPointer<Child_window> window_;
    QPointer<QLabel> label_;
    QPointer<QProgressBar> bar_;
    std::function<void()> close_;
};

// The window's text and its bar's value in tenths of a percent.
QString progress_text(const Child_window& window);
int progress_value(const Child_window& window);

// The dialog's line for a stage: "chdman: Compressing (step 2 of 3)".
QString progress_label(const QString& stage, int step, int steps);
