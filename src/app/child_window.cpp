/*
 * Builds a framed panel with a title bar and an empty content area, and keeps it centred in its
 * parent. Resizes of the parent, seen through an event filter, and of the window itself lead to
 * one placement routine, which adds the offset and keeps the result within the parent. Closing is
 * only signalled: the window neither hides nor deletes itself.
 */
#include "app/child_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The selectors match the class name and the object name given in the constructor, so renaming
// either loses the style.
constexpr char frame_style[] =
    "Child_window { background-color: rgb(245, 245, 245); border: 1px solid rgb(60, 60, 60); }"
    "#childWindowTitleBar { background-color: rgb(200, 200, 200); }";
}

Child_window::Child_window(QWidget& parent) : QFrame(&parent) {
    setObjectName("childWindow");
    setStyleSheet(frame_style);
    // It holds the keyboard while nothing in it does, but is no Tab stop: it shows no focus.
    setFocusPolicy(Qt::ClickFocus);

    auto* title_bar = new QWidget(this);
    title_bar->setObjectName("childWindowTitleBar");
    // Makes the plain widget paint the background that the style sheet gives it.
    title_bar->setAttribute(Qt::WA_StyledBackground);
    auto* bar_layout = new QHBoxLayout(title_bar);
    bar_layout->setContentsMargins(6, 2, 2, 2);
    title_ = new QLabel(title_bar);
    title_->setObjectName("childWindowTitle");
    auto* close_button = new QToolButton(title_bar);
    close_button->setObjectName("childWindowCloseButton");
    close_button->setText(QStringLiteral("\u2715"));
    close_button->setAutoRaise(true);
    close_button->setAccessibleName(QStringLiteral("Close"));
    close_button->setAccessibleDescription(QStringLiteral("Close this window"));
    bar_layout->addWidget(title_, 1);
    bar_layout->addWidget(close_button);
    connect(close_button, &QToolButton::clicked, this, &Child_window::close_requested);

    content_ = new QWidget(this);
    content_->setObjectName("childWindowContent");
    content_layout_ = new QVBoxLayout(content_);
    content_layout_->setContentsMargins(0, 0, 0, 0);

    auto* frame_layout = new QVBoxLayout(this);
    frame_layout->setContentsMargins(1, 1, 1, 1);
    frame_layout->setSpacing(0);
    frame_layout->addWidget(title_bar);
    frame_layout->addWidget(content_);

    // The parent's resize events go to the parent alone; without this filter the window would stay
    // put when the parent changes size.
    parent.installEventFilter(this);
}

void Child_window::set_title(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
}

QString Child_window::title() const {
    return title_->text();
}

void Child_window::set_client_size(int width, int height) {
    content_->setFixedSize(width, height);
    // The size must be settled before centring, which reads it. The explicit call also covers an
    // unchanged size, for which no resize event comes.
    adjustSize();
    centre();
}

bool Child_window::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        centre();
    }
    // The event is passed on, so the parent still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void Child_window::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    centre();
}

void Child_window::set_offset(QPoint offset) {
    offset_ = offset;
    centre();
}

void Child_window::centre() {
    if (const QWidget* parent = parentWidget()) {
        // In a parent 800 wide, a window 360 wide with offset 20 lands at x = 240; an offset of
        // 300 would give 520 and is held at 440. A window larger than its parent goes to 0, which
        // keeps the title bar's top left corner in view and the clamp's bounds in order.
        const QPoint at =
            QPoint((parent->width() - width()) / 2, (parent->height() - height()) / 2) + offset_;
        // An offset never pushes the window out of sight.
        move(std::clamp(at.x(), 0, std::max(0, parent->width() - width())),
             std::clamp(at.y(), 0, std::max(0, parent->height() - height())));
    }
}
