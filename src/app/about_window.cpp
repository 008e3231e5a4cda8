/*
 * Opens a titled child window, fills it with a layout loaded from the pack and writes the program
 * version into that layout's label. The window is put on show first, because the layout is built
 * inside its content widget.
 */
#include "app/about_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/child_window.h"
#include "app/layout_loader.h"
#include "app/window_stack.h"
#include "jobs/jobs.h"

namespace {
constexpr char about_entry[] = "About.txt";
constexpr int about_width = 630;
constexpr int about_height = 420;  // 419.5 on whole pixels
}  // namespace

Child_window& open_about_window(QWidget& gui, Texture_loader& textures) {
    auto* window = new Child_window(gui);
    window->setObjectName("aboutWindow");
    open_window_with_focus(gui, *window);
    window->set_title(QStringLiteral("About Me"));
    window->set_client_size(about_width, about_height);

    QWidget* form = load_layout(about_entry, window->content(), textures);
    window->content_layout().addWidget(form);
    // The label is looked up by object name, so renaming it in the layout silently leaves its own
    // text in place.
    if (auto* version = window->findChild<QLabel*>(QStringLiteral("numeric_version"))) {
        version->setText(QString::fromLatin1(program_version));
    }
    return *window;
}
