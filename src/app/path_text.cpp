/*
 * Turns text that stands for a path into a plain path; blanks go first so that quotes are found at
 * the very ends, and the URL test comes last so that a quoted URL is converted too.
 */
#include "app/path_text.h"

#include <QUrl>

namespace {
bool quoted(const QString& text, QChar quote) {
    // The size test keeps a lone quote mark from counting as both ends of a pair.
    return text.size() >= 2 && text.front() == quote && text.back() == quote;
}
}  // namespace

QString clean_path(const QString& text) {
    QString path = text.trimmed();
    if (quoted(path, u'"') || quoted(path, u'\'')) {
        path = path.mid(1, path.size() - 2).trimmed();
    }
    if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QUrl url(path);
        if (url.isValid() && url.isLocalFile()) {
            path = url.toLocalFile();
        }
    }
    return path;
}
