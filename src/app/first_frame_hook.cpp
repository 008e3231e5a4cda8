#include "app/first_frame_hook.h"

#include <QEvent>
#include <QTimer>

First_frame_hook::First_frame_hook(QObject& window, std::function<void()> action)
    : QObject(&window), action_(std::move(action)) {
    window.installEventFilter(this);
}

bool First_frame_hook::eventFilter(QObject* watched, QEvent* event) {
    if (!done_ && event->type() == QEvent::Paint) {
        done_ = true;
        // Queued, so that the frame has reached the screen first.
        QTimer::singleShot(0, this, action_);
    }
    return QObject::eventFilter(watched, event);
}
