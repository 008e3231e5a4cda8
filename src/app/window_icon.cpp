/*
 * Decodes the image bytes of one pack entry and sets the window's icon only when the decoding
 * succeeded.
 */
#include "app/window_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/pack_entry.h"

namespace {
constexpr char icon_entry[] = "icon.png";
}

void set_window_icon(QWidget& window) {
    const QImage icon = QImage::fromData(read_pack_entry(icon_entry));
    if (!icon.isNull()) {
        window.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
}
