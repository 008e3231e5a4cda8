// The options, the seed box, "Write spoiler" and the output as the player left them, kept between
// runs in the same place as the paths (QSettings); and the layout's own defaults, for "Reset
// options".
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include "jobs/jobs.h"
#include "jobs/option_set.h"

class QCheckBox;
class QComboBox;
struct Widget_handles;

class Remembered_options : public QObject {
  public:
    // Notes the layout's defaults from the widgets as loaded, puts back the choices of the last
    // run over them, and from then on keeps every change.
    Remembered_options(const Widget_handles& handles, QCheckBox& spoiler, QObject& parent);

    // The layout's defaults again, on screen and kept.
    void reset();

  private:
    struct Choices {
        Option_set options;  // the seed aside: the seed box's text stands for it
        QString seed_text;
        bool spoiler = false;
        const Output_row* output = output_rows().front();
    };

    Choices shown() const;
    void show(const Choices& choices);
    Choices remembered(const Choices& fallback) const;
    void keep();
    void keep_on_changes();

    const Widget_handles& handles_;
    QCheckBox& spoiler_;
    Choices defaults_;
    QSettings settings_;
    bool showing_ = false;
};
