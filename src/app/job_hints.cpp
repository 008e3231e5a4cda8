#include "app/job_hints.h"

#include <QFileInfo>
#include <filesystem>
#include <string_view>

#include "files/file_messages.h"
#include "image/paths.h"

namespace {
enum class Hint { none, missing_data, read_only };

// The core reports both faults as "Cannot open the file: PATH" and has no type of its own for
// them, so this is the one place that reads a message: its start, then the file itself.
std::filesystem::path normal(const std::string& path) {
    auto normal = std::filesystem::absolute(path_from_utf8(path)).lexically_normal();
    return normal.filename().empty() ? normal.parent_path() : normal;  // a trailing separator
}

Hint hint_for(std::string_view message, const std::string& image, const std::string& folder) {
    const std::string prefix = cannot_open_message("");
    if (!message.starts_with(prefix) || folder.empty()) {
        return Hint::none;
    }
    const std::filesystem::path file = path_from_utf8(std::string(message.substr(prefix.size())));
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        const auto missing = normal(path_to_utf8(file));
        const bool is_image = !image.empty() && missing == normal(image);
        return !is_image && missing.parent_path() == normal(folder) ? Hint::missing_data
                                                                    : Hint::none;
    }
    const QFileInfo info(QString::fromStdU16String(file.u16string()));
    return info.isFile() && !info.isWritable() ? Hint::read_only : Hint::none;
}
}  // namespace

QString job_error_text(const std::exception& error, const std::string& image,
                       const std::string& folder) {
    QString text = QString::fromUtf8(error.what());
    switch (hint_for(error.what(), image, folder)) {
        case Hint::missing_data:
            return text + u'\n' + QString::fromLatin1(missing_data_hint);
        case Hint::read_only:
            return text + u'\n' + QString::fromLatin1(read_only_image_hint);
        case Hint::none:
            break;
    }
    return text;
}
