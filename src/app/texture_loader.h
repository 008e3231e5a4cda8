// Pictures named by the layouts, taken from the resource pack.
#pragma once

#include <QImage>
#include <QString>
#include <map>

class QWidget;

class Texture_loader {
  public:
    // The named pack entry as RGBA8888, decoded once and then served from the cache. Throws
    // "not found" or "file couldn't be read" from the pack, and Gui_error
    // "Failed to load '<name>'" when the bytes are not a picture.
    QImage customTextureLoader(const QString& name);

    // Shows the picture named by the dynamic property "picture" of root and of every widget
    // below it: a label's pixmap, a button's icon, any other widget's background.
    void apply_pictures(QWidget& root);

  private:
    std::map<QString, QImage> cache_;
};
