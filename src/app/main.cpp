// krv-randomizer: the window.
#include <QApplication>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/image_argument.h"
#include "app/layout_choice.h"
#include "app/main_window.h"
#include "app/probes.h"
#include "app/startup.h"
#include "app/texture_loader.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string layout =
        choose_layout(arguments, std::chrono::duration_cast<std::chrono::seconds>(now).count());

    QApplication application(argc, argv);
    // Installed before any layout loads, so every picture comes from the pack.
    Texture_loader textures;
    const auto window = start_up(layout, textures, std::cout);
    if (!window) {
        return 1;
    }
    preset_image(window->handles(), arguments);
    install_probes(*window);
    window->show();
    return application.exec();
}
