// Runs an action once, right after the watched window's first frame has been painted.
#pragma once

#include <QObject>
#include <functional>

class First_frame_hook : public QObject {
    Q_OBJECT
  public:
    First_frame_hook(QObject& window, std::function<void()> action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> action_;
    bool done_ = false;
};
