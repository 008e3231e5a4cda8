#include "app/probes.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <iostream>

#include "app/first_frame_hook.h"
#include "app/main_window.h"

void install_probes(QWidget& window) {
    if (qEnvironmentVariableIsSet(first_frame_variable)) {
        new First_frame_hook(window, [] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::cout << "first-frame-epoch-ns "
                      << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << '\n'
                      << std::flush;
            QCoreApplication::quit();
        });
    }
    if (qEnvironmentVariableIsSet(screenshot_variable)) {
        const QString path = qEnvironmentVariable(screenshot_variable);
        new First_frame_hook(window, [&window, path] {
            if (window.grab().save(path)) {
                QCoreApplication::quit();
            } else {
                std::cout << "Cannot write the screenshot: " << path.toStdString() << '\n'
                          << std::flush;
                QCoreApplication::exit(1);
            }
        });
    }
}

std::string probed_layout(const std::string& chosen) {
    return qEnvironmentVariableIsSet(layout_variable)
               ? qEnvironmentVariable(layout_variable).toStdString()
               : chosen;
}

void stage_scene(Main_window& window) {
    const QString scene = qEnvironmentVariable(scene_variable);
    if (scene == QLatin1String("about")) {
        window.open_about();
    } else if (scene == QLatin1String("randomize")) {
        window.run_randomize_action();
    }
}
