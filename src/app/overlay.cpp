/*
 * Lays a translucent black sheet over its parent, follows the parent's size through an event
 * filter and turns each mouse press into the clicked signal.
 */
#include "app/overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor shade(0, 0, 0, 175);
}

Overlay::Overlay(QWidget& parent) : QWidget(&parent) {
    setObjectName("overlay");
    setGeometry(parent.rect());
    parent.installEventFilter(this);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    // An accepted press does not travel on to the parent.
    event->accept();
    emit clicked();
}

void Overlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), shade);
}
