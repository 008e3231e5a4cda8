// A window drawn inside the main window: title bar with title and close button, content below.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QLabel;
class QVBoxLayout;

class Child_window : public QFrame {
    Q_OBJECT
  public:
    // Stays centred in parent whenever parent or the window changes size.
    explicit Child_window(QWidget& parent);

    void set_title(const QString& title);
    QString title() const;
    // The content area; its layout holds what the window shows.
    QWidget& content() { return *content_; }
    QVBoxLayout& content_layout() { return *content_layout_; }
    // Fixes the content area to width × height pixels.
    void set_client_size(int width, int height);
    // Moves the window this far from the centre, so that stacked windows stay apart.
    void set_offset(QPoint offset);
    QPoint offset() const { return offset_; }
    // As the close button does: whoever opened the window decides what follows.
    void request_close() { emit close_requested(); }
    // Where the keyboard goes once this window is gone (a message box: where it was before the
    // job or action that showed it).
    void set_return_focus(QWidget* widget) { return_focus_ = widget; }
    QWidget* return_focus() const { return return_focus_; }

  signals:
    // The title bar's close button or Escape; whoever opened the window decides what follows.
    void close_requested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void centre();

    QLabel* title_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    QPoint offset_;
    QPointer<QWidget> return_focus_;
};
