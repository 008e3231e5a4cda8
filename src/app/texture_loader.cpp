/*
 * Puts pictures from the resource pack on the widgets that name them. apply_pictures walks the
 * widget tree, customTextureLoader fetches and decodes each name or takes it from the cache, and
 * show_picture picks the way to display it by widget type. An exception from loading ends the
 * walk, and widgets already visited keep their pictures.
 */
#include "app/texture_loader.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QVariant>
#include <QWidget>
#include <cstring>

#include "app/gui_error.h"
#include "resources/picture_loader.h"
#include "resources/resource.h"

namespace {
constexpr char picture_property[] = "picture";

QImage to_qimage(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
    const auto row_bytes = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        // Rows are copied one at a time because QImage decides where each of its lines starts,
        // while the source is packed tightly at 4 bytes a pixel: with a width of 10, row 3 starts
        // at byte 120.
        std::memcpy(image.scanLine(y), picture.rgba.data() + row_bytes * y, row_bytes);
    }
    return image;
}

void show_picture(QWidget& widget, const QImage& image) {
    // Scaling a picture to its widget always smooths.
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setPixmap(QPixmap::fromImage(image));
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setIcon(QIcon(QPixmap::fromImage(image)));
    } else {
        QPalette palette = widget.palette();
        // A widget without a size yet cannot be scaled to, so the picture keeps its own. The
        // scaling happens once, here; a widget resized later keeps the brush made for the old
        // size.
        const QSize size = widget.size().isEmpty() ? image.size() : widget.size();
        palette.setBrush(widget.backgroundRole(),
                         QBrush(QPixmap::fromImage(
                             image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
        widget.setPalette(palette);
        // Without this a child widget would not paint its own background, and the brush would not
        // show.
        widget.setAutoFillBackground(true);
    }
}
}  // namespace

QImage Texture_loader::customTextureLoader(const QString& name) {
    // QImage shares its pixel data, so returning the cached one copies no pixels.
    if (const auto found = cache_.find(name); found != cache_.end()) {
        return found->second;
    }
    Picture picture;
    if (!load_picture(*Resource::get_instane(), name.toStdString(), picture)) {
        // Thrown before the cache is filled, so a failed name is tried afresh on the next call.
        throw Gui_error("Failed to load '" + name.toStdString() + "'");
    }
    QImage image = to_qimage(picture);
    cache_.emplace(name, image);
    return image;
}

void Texture_loader::apply_pictures(QWidget& root) {
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, so the root is added by hand.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        const QVariant name = widget->property(picture_property);
        if (name.isValid() && !name.toString().isEmpty()) {
            show_picture(*widget, customTextureLoader(name.toString()));
        }
    }
}
