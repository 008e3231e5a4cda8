/*
 * Takes the first two plain arguments as image and folder and makes them absolute against the
 * current directory.
 */
#include "app/path_arguments.h"

#include <QFileInfo>

namespace {
QString absolute(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}
}  // namespace

Path_arguments path_arguments(const QStringList& arguments) {
    QStringList plain;
    for (const QString& argument : arguments) {
        // Each argument is judged alone: with "-x a b", a becomes the image and b the folder.
        if (!argument.isEmpty() && !argument.startsWith(u'-')) {
            plain.append(argument);
        }
    }
    Path_arguments paths;
    if (!plain.isEmpty()) {
        paths.image = absolute(plain.at(0));
    }
    if (plain.size() > 1) {
        paths.folder = absolute(plain.at(1));
    }
    return paths;
}
