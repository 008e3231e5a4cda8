/*
 * Lets environment variables steer a run of the window for measurements and pictures. Palette and
 * layout are settled before the window exists, while the scene and the first-frame hooks need the
 * window but must be in place before it is shown. The hooks print or save their result and then
 * end the event loop, so the process finishes by itself.
 */
#include "app/probes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <iostream>

#include "app/first_frame_hook.h"
#include "app/main_window.h"
#include "app/output_choice.h"

void apply_probed_palette() {
    if (qEnvironmentVariable(platform_palette_variable) != QLatin1String("dark")) {
        return;
    }
    // This constructor derives the remaining colours from button and window, so the roles set
    // below must come after it.
    QPalette dark(QColor(52, 54, 58), QColor(40, 42, 46));  // button, window
    const QColor ink(236, 236, 236);
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
        // Without a colour group the colour holds for active, inactive and disabled widgets alike.
        dark.setColor(role, ink);
    }
    dark.setColor(QPalette::Base, QColor(28, 30, 32));
    dark.setColor(QPalette::ToolTipBase, QColor(40, 42, 46));
    QApplication::setPalette(dark);
}

void install_probes(QWidget& window) {
    // The three checks are independent: with several variables set, each one installs its own
    // hook.
    if (qEnvironmentVariableIsSet(first_frame_variable)) {
        new First_frame_hook(window, [] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::cout << "first-frame-epoch-ns "
                      << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << '\n'
                      << std::flush;
            QCoreApplication::quit();
        });
    }
    if (qEnvironmentVariableIsSet(geometry_variable)) {
        // The window is held by reference and used only once the hook fires, so it must still
        // exist then.
        new First_frame_hook(window, [&window] {
            const auto line = [](const char* name, const QRect& rect) {
                std::cout << name << ' ' << rect.x() << ' ' << rect.y() << ' ' << rect.width()
                          << ' ' << rect.height() << '\n';
            };
            line("window-frame", window.frameGeometry());
            line("screen-available", window.screen()->availableGeometry());
            // The rectangles are in device-independent pixels; the ratio converts them: a width of
            // 800 at ratio 1.5 covers 1200 pixels of the screen.
            std::cout << "device-pixel-ratio " << window.devicePixelRatioF() << '\n' << std::flush;
            QCoreApplication::quit();
        });
    }
    if (qEnvironmentVariableIsSet(screenshot_variable)) {
        const QString path = qEnvironmentVariable(screenshot_variable);
        // The path is captured by copy because the local variable is gone by the time the hook
        // fires.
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
    // A variable that is set but empty counts as set and replaces the chosen entry too.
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
    } else if (scene == QLatin1String("patch")) {
        // The output is chosen before the action starts, so the box already stands on the patch
        // row when it runs.
        choose_output(*window.handles().output_combo_box, patch_output);
        window.run_randomize_action();
    }
}
