// Shared by the window tests: packs made from the real layouts, a window over a chosen pack,
// and finding the widgets the window adds at run time.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/child_window.h"
#include "app/main_window.h"
#include "app/texture_loader.h"
#include "app/window_stack.h"
#include "resources/pack_builder.h"
#include "resources/resource.h"

namespace app_test {

// The window remembers its paths with QSettings; tests never touch the user's settings. Set
// before the first QSettings is made, and per window below.
inline const QTemporaryDir settings_home;
inline const bool settings_isolated = [] {
    qputenv("XDG_CONFIG_HOME", settings_home.path().toUtf8());
    return true;
}();

// Points QSettings at folder for the windows made from now on.
inline void use_settings_folder(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

inline const std::filesystem::path pack_source =
    std::filesystem::path(KRV_SOURCE_DIR) / "assets/pack";
inline const std::filesystem::path bin_dir = KRV_BIN_DIR;

inline QByteArray source_entry(const std::string& name) {
    QFile file(QString::fromStdString((pack_source / name).string()));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing pack source %s", name.c_str());
    }
    return file.readAll();
}

// The real pack's entries with some replaced (or, with an empty value, left out).
inline std::filesystem::path make_pack(const QTemporaryDir& dir,
                                       const std::map<std::string, QByteArray>& changes) {
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "pack";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(pack_source)) {
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    for (const auto& [name, bytes] : changes) {
        if (bytes.isNull()) {
            std::filesystem::remove(folder / name);
            continue;
        }
        QFile file(QString::fromStdString((folder / name).string()));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    const auto pack = std::filesystem::path(dir.path().toStdString()) / "randomizer.dat";
    build_pack(folder, pack);
    return pack;
}

inline void use_pack(const std::filesystem::path& pack) {
    Resource::reset_for_tests();
    Resource::set_pack_path(pack);
}

inline void use_real_pack() {
    use_pack(bin_dir / "Resources/randomizer.dat");
}

// A shown main window over the real pack, its log in a temporary folder, its settings in
// settings_folder (by default a fresh one of its own).
struct Window {
    explicit Window(const std::string& entry = "randomizer.txt",
                    const QString& settings_folder = QString()) {
        use_settings_folder(settings_folder.isEmpty() ? temp.filePath("settings")
                                                      : settings_folder);
        use_real_pack();
        Job_settings settings;
        settings.log_file = std::filesystem::path(temp.path().toStdString()) / "krv_randomizer.log";
        window = std::make_unique<Main_window>(entry, textures, settings);
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("window not exposed");
        }
    }
    Main_window* operator->() { return window.get(); }
    Main_window& operator*() { return *window; }

    QTemporaryDir temp;
    Texture_loader textures;
    std::unique_ptr<Main_window> window;
};

// Child windows still shown inside gui (removed ones are hidden at once, deleted later).
inline QList<Child_window*> shown_windows(QWidget& gui) {
    QList<Child_window*> shown;
    for (Child_window* window : gui.findChildren<Child_window*>(Qt::FindDirectChildrenOnly)) {
        if (window->isVisible()) {
            shown.append(window);
        }
    }
    return shown;
}

// The child window called name still shown inside gui, or null.
inline Child_window* shown_window_named(QWidget& gui, const QString& name) {
    for (Child_window* window : shown_windows(gui)) {
        if (window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}

inline QString box_text(Child_window& box) {
    return message_box_text(box);
}

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Runs a program to its end; its exit status, or -1 when it did not start or end normally.
inline int run_program(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(-1);
    const bool exited = finished && process.exitStatus() == QProcess::NormalExit;
    if (!exited || process.exitCode() != 0) {
        qWarning() << program << arguments << process.errorString()
                   << process.readAllStandardError();
    }
    return exited ? process.exitCode() : -1;
}

inline QString tool_path(const std::string& tool) {
    return QString::fromStdString((bin_dir / tool).string());
}

// Runs a built tool of the project, as run_program.
inline int run_tool(const std::string& tool, const QStringList& arguments) {
    return run_program(tool_path(tool), arguments);
}

inline QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the topmost message box; empty when none is shown.
inline QString last_box_text(Window& window) {
    const auto shown = shown_windows(window->gui());
    return shown.isEmpty() ? QString() : box_text(*shown.last());
}

// A sample image "image.bin" in folder and its five data files exported into "data".
inline bool make_sample(const QString& folder) {
    const QString image = folder + "/image.bin";
    const QString data = folder + "/data";
    return QDir().mkpath(data) && run_tool("krv-sample", {image}) == 0 &&
           run_tool("krvrand", {"export", "--image", image, "--data", data}) == 0;
}

// Where the platform delivers a key: the window's focus widget, else the window.
inline QWidget* keyboard_target(Window& window) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && window->isAncestorOf(focus) ? focus : window.window.get();
}

// Lets removed widgets go.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace app_test
