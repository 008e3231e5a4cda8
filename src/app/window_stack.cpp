#include "app/window_stack.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/child_window.h"
#include "app/overlay.h"

namespace {
constexpr int file_dialog_width = 400;
constexpr int file_dialog_height = 450;
constexpr int message_min_width = 260;
constexpr int message_max_width = 560;

// Removal happens inside the handlers of the removed widgets, so deletion waits for the loop.
void remove(QWidget* widget) {
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
    }
}
}  // namespace

std::function<void()> open_window_with_focus(QWidget& gui, Child_window& window) {
    auto* overlay = new Overlay(gui);
    overlay->show();
    overlay->raise();
    window.show();
    window.raise();
    window.setFocus();
    auto close = [window = QPointer<Child_window>(&window), overlay = QPointer<Overlay>(overlay)] {
        remove(window);
        remove(overlay);
    };
    QObject::connect(overlay, &Overlay::clicked, &window, close);
    QObject::connect(&window, &Child_window::close_requested, &window, close);
    return close;
}

Child_window& show_load_file_window(QWidget& gui, const QString& title, QLineEdit& target,
                                    bool choose_file, std::function<void()> on_closing) {
    auto* window = new Child_window(gui);
    window->set_title(title);
    auto* dialog = new QFileDialog(&window->content());
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(choose_file ? QFileDialog::ExistingFile : QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, !choose_file);
    if (choose_file) {
        dialog->setNameFilters({QStringLiteral("Disc images (*.bin *.cue *.img *.ccd *.chd)"),
                                QStringLiteral("All files (*)")});
    }
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    dialog->setSizeGripEnabled(false);
    window->content_layout().addWidget(dialog);
    dialog->show();

    const auto close = open_window_with_focus(gui, *window);
    window->set_client_size(file_dialog_width, file_dialog_height);

    QObject::connect(dialog, &QFileDialog::filesSelected, window,
                     [target = QPointer<QLineEdit>(&target)](const QStringList& paths) {
                         if (!paths.isEmpty() && target) {
                             target->setText(paths.first());
                         }
                     });
    QObject::connect(dialog, &QDialog::finished, window, [close, on_closing] {
        close();
        on_closing();
    });
    QObject::connect(window, &Child_window::close_requested, window, on_closing);
    return *window;
}

Child_window& show_message_box(QWidget& gui, const QString& title, const QString& text) {
    auto* box = new Child_window(gui);
    box->setObjectName("messageBox");
    box->set_title(title);
    auto* label = new QLabel(text, &box->content());
    label->setObjectName("messageBoxText");
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(message_min_width);
    label->setMaximumWidth(message_max_width);
    label->setContentsMargins(10, 10, 10, 4);
    auto* okay = new QPushButton(QStringLiteral("Okay"), &box->content());
    okay->setObjectName("messageBoxOkay");
    box->content_layout().addWidget(label);
    box->content_layout().addWidget(okay, 0, Qt::AlignHCenter);
    box->content_layout().setContentsMargins(0, 0, 0, 8);

    const auto close = [box = QPointer<Child_window>(box)] { remove(box); };
    QObject::connect(okay, &QPushButton::clicked, box, close);
    QObject::connect(box, &Child_window::close_requested, box, close);
    box->adjustSize();
    box->show();
    box->raise();
    return *box;
}
