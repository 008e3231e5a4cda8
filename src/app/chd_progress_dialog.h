// The progress of chdman's work on a CHD image, in a dialog whose Cancel stops the job.
#pragma once

#include <QPointer>
#include <QProgressDialog>

#include "image/image_progress.h"

class QWidget;

class Chd_progress_dialog {
  public:
    explicit Chd_progress_dialog(QWidget& parent) : parent_(parent) {}
    ~Chd_progress_dialog();
    Chd_progress_dialog(const Chd_progress_dialog&) = delete;
    Chd_progress_dialog& operator=(const Chd_progress_dialog&) = delete;

    // The hook for a job. The dialog appears at chdman's first report only, so jobs on other
    // images never show it; while it is up, the window keeps drawing and Cancel is heard.
    Image_progress hook();

  private:
    void show(const QString& stage, double percent);
    bool cancelled();

    QWidget& parent_;
    QPointer<QProgressDialog> dialog_;
};
