// Windows shown inside the main window's content: focused windows over a darkened overlay,
// the path dialogs and message boxes.
#pragma once

#include <QString>
#include <functional>

class Child_window;
class QLineEdit;
class QWidget;

// Shows window centred in gui above a new overlay and gives it the focus. A click on the
// overlay, the close button or Escape removes the window and then the overlay. Returns that
// close action.
std::function<void()> open_window_with_focus(QWidget& gui, Child_window& window);

// A file dialog titled title, 400 × 450, confirm text "Open". choose_file picks an existing
// file, otherwise a folder. A confirmed choice goes into target. on_closing runs after a
// confirmed choice, on Cancel and on the close button, but not when a click outside dismisses
// the dialog.
Child_window& show_load_file_window(QWidget& gui, const QString& title, QLineEdit& target,
                                    bool choose_file, std::function<void()> on_closing);

// A box with title, text and one button "Okay" that removes it. No overlay: the main window
// stays usable and several boxes can stack.
Child_window& show_message_box(QWidget& gui, const QString& title, const QString& text);
