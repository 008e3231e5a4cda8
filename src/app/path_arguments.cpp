#include "app/path_arguments.h"

#include <QFileInfo>

namespace {
QString absolute(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}
}  // namespace

Path_arguments path_arguments(const QStringList& arguments) {
    if (arguments.size() == 1 && arguments.front() == QLatin1String("-b")) {
        return {};
    }
    Path_arguments paths;
    if (!arguments.isEmpty()) {
        paths.image = absolute(arguments.at(0));
    }
    if (arguments.size() > 1) {
        paths.folder = absolute(arguments.at(1));
    }
    return paths;
}
