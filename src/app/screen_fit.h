// The window fits the screen: when it is larger at the scale in force than the screen's
// available area, the application is made again at a scale that fits, so the whole window is
// drawn smaller (never off screen, never a cut layout).
#pragma once

#include <QApplication>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

// Room for the title bar and borders the window manager adds, in the window's own pixels.
inline const QMargins frame_allowance(8, 40, 8, 8);

// The factor (below 1) that the scale must shrink by for window and frame to fit available,
// or nothing when they fit already.
std::optional<double> shrink_factor(QSize window, QMargins frame, QRect available);

// Places window in the middle of its screen's available area, its frame included.
void centre_on_screen(QWidget& window);

// The application with its arguments, made at a scale at which a window of window_size fits
// the primary screen.
class Fitted_application {
  public:
    Fitted_application(int argc, char** argv, QSize window_size);
    Fitted_application(const Fitted_application&) = delete;
    Fitted_application& operator=(const Fitted_application&) = delete;

    // The scale factor the application was made again with, if it had to be.
    std::optional<double> refitted_scale() const { return refitted_scale_; }

  private:
    void make();

    std::vector<char*> arguments_;  // as given: Qt takes its own out of the array it is handed
    std::vector<char*> handed_;
    int count_ = 0;
    std::unique_ptr<QApplication> application_;
    std::optional<double> refitted_scale_;
};
