// krv-randomizer [IMAGE [FOLDER]]: the window.
#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/layout_choice.h"
#include "app/main_window.h"
#include "app/path_arguments.h"
#include "app/probes.h"
#include "app/screen_fit.h"
#include "app/startup.h"
#include "app/startup_failure_box.h"
#include "app/texture_loader.h"

int main(int argc, char* argv[]) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const Fitted_application application(argc, argv,
                                         QSize(Main_window::width_px, Main_window::height_px));
    // Qt has taken its own options out by now.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    std::vector<std::string> words;
    for (const QString& argument : arguments) {
        words.push_back(argument.toStdString());
    }
    const std::string layout = probed_layout(
        choose_layout(words, std::chrono::duration_cast<std::chrono::seconds>(now).count()));

    apply_probed_palette();
    // Installed before any layout loads, so every picture comes from the pack.
    Texture_loader textures;
    std::ostringstream failure;
    const auto window = start_up(layout, textures, failure);
    if (!window) {
        std::cout << failure.str() << std::flush;
        const std::unique_ptr<QMessageBox> box(
            show_startup_failure_box(QString::fromStdString(failure.str())));
        install_probes(*box);
        QApplication::exec();
        return 1;
    }
    const Path_arguments paths = path_arguments(arguments);
    window->set_paths(paths.image, paths.folder);
    install_probes(*window);
    stage_scene(*window);
    if (application.refitted_scale()) {
        centre_on_screen(*window);  // drawn smaller, so that all of it is in sight
    }
    window->show();
    return QApplication::exec();
}
