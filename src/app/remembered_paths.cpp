/*
 * Keeps the image path, the folder path and the last folder used in the user's settings. The
 * setters store the path as given, even one that does not exist, whereas the last folder moves
 * only when the path is found on disk.
 */
#include "app/remembered_paths.h"

#include <QFileInfo>

namespace {
constexpr char image_key[] = "paths/image";
constexpr char folder_key[] = "paths/folder";
constexpr char last_folder_key[] = "paths/lastFolder";
}  // namespace

Remembered_paths::Remembered_paths()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, settings_name, settings_name) {}

QString Remembered_paths::image() const {
    return settings_.value(image_key).toString();
}

QString Remembered_paths::folder() const {
    return settings_.value(folder_key).toString();
}

QString Remembered_paths::last_folder() const {
    return settings_.value(last_folder_key).toString();
}

void Remembered_paths::set_image(const QString& path) {
    settings_.setValue(image_key, path);
    note_folder_of(path);
}

void Remembered_paths::set_folder(const QString& path) {
    settings_.setValue(folder_key, path);
    note_folder_of(path);
}

void Remembered_paths::note_folder_of(const QString& path) {
    const QFileInfo info(path);
    // A path that is empty or missing leaves the earlier last folder in place, so a typing mistake
    // does not lose it.
    if (path.isEmpty() || !info.exists()) {
        return;
    }
    // An existing /games/disc.bin gives /games, and an existing folder /games gives /games itself.
    settings_.setValue(last_folder_key,
                       info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}
