/*
 * Reads a layout from the pack, builds its widgets with QUiLoader and has the texture loader fill
 * in the pictures.
 */
#include "app/layout_loader.h"

#include <QBuffer>
#include <QUiLoader>
#include <QWidget>
#include <memory>

#include "app/gui_error.h"
#include "app/pack_entry.h"
#include "app/texture_loader.h"

QWidget* load_layout(const std::string& entry, QWidget& parent, Texture_loader& textures) {
    QByteArray text = read_pack_entry(entry);
    QBuffer stream(&text);
    stream.open(QIODevice::ReadOnly);
    QUiLoader loader;
    // Owned here until release, so a throw from apply_pictures deletes the half-finished form;
    // afterwards parent owns it.
    std::unique_ptr<QWidget> form(loader.load(&stream, &parent));
    if (!form) {
        throw Gui_error(entry + ": " + loader.errorString().toStdString());
    }
    textures.apply_pictures(*form);
    return form.release();
}
