#include "app/screen_fit.h"

#include <QByteArray>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
constexpr char scale_variable[] = "QT_SCALE_FACTOR";
}  // namespace

std::optional<double> shrink_factor(QSize window, QMargins frame, QRect available) {
    const QSize whole = window.grownBy(frame);
    if (available.isEmpty() ||
        (whole.width() <= available.width() && whole.height() <= available.height())) {
        return std::nullopt;
    }
    return std::min(double(available.width()) / whole.width(),
                    double(available.height()) / whole.height());
}

Fitted_application::Fitted_application(int argc, char** argv, QSize window_size)
    : arguments_(argv, argv + argc), count_(argc) {
    make();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const auto factor = shrink_factor(window_size, frame_allowance, screen->availableGeometry());
    if (!factor) {
        return;
    }
    // The scale is read once, as the application starts: start it again at the one that fits.
    const QByteArray given = qgetenv(scale_variable);
    bool ok = false;
    const double scale = given.toDouble(&ok);
    // Rounded down, so that the window never ends a pixel too large.
    refitted_scale_ = std::floor((ok && scale > 0 ? scale : 1.0) * *factor * 1000) / 1000;
    application_.reset();
    qputenv(scale_variable, QByteArray::number(*refitted_scale_, 'g', 6));
    make();
    // Programs the window starts (a file manager, chdman) keep the desktop's scale.
    if (given.isNull()) {
        qunsetenv(scale_variable);
    } else {
        qputenv(scale_variable, given);
    }
}

void centre_on_screen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        const QRect available = screen->availableGeometry();
        const QSize whole = window.size().grownBy(frame_allowance);
        window.move(
            available.x() + (available.width() - whole.width()) / 2 + frame_allowance.left(),
            available.y() + (available.height() - whole.height()) / 2 + frame_allowance.top());
    }
}

void Fitted_application::make() {
    handed_ = arguments_;
    handed_.push_back(nullptr);
    count_ = static_cast<int>(arguments_.size());
    application_ = std::make_unique<QApplication>(count_, handed_.data());
}
