// The darkened panel behind a window that must be dealt with first: it takes every click.
#pragma once

#include <QWidget>

class Overlay : public QWidget {
    Q_OBJECT
  public:
    // Covers the whole of parent, following its size.
    explicit Overlay(QWidget& parent);

  signals:
    void clicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
