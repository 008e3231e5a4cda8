// Windows shown inside the main window's content: focused windows over a darkened overlay,
// the path dialogs and message boxes.
#pragma once

#include <QString>
#include <functional>

class Child_window;
class QLineEdit;
class QWidget;

// What a window over an overlay is for: a dialog goes with a click beside it; a window that shows
// work under way stays until the work ends, and then hands the keyboard back at once, before the
// work's own boxes take it.
enum class Focused_use { dialog, work };

// Shows window centred in gui above a new overlay and gives it the focus. While it is open the
// keyboard cannot reach the widgets behind the overlay, as the mouse cannot. A click on the
// overlay (a dialog's only), the close button or Escape removes the window and then the
// overlay, and gives the focus back to where it was. Returns that close action.
std::function<void()> open_window_with_focus(QWidget& gui, Child_window& window,
                                             Focused_use use = Focused_use::dialog);

// A file dialog titled title, 640 × 440, confirm text "Open". choose_file picks an existing
// file, otherwise a folder. It opens at start_path: a file is shown selected in its folder, a
// folder is opened; anything else leaves the dialog's usual start. The name box has the focus.
// A confirmed choice goes into target. on_closing runs after a confirmed choice, on Cancel, on
// the close button and on Escape, but not when a click outside dismisses the dialog.
Child_window& show_load_file_window(QWidget& gui, const QString& title, QLineEdit& target,
                                    bool choose_file, const QString& start_path,
                                    std::function<void()> on_closing);

// A save dialog as the file dialog above, confirm text "Save", opened in the folder of
// suggested with its name in the name box; a name typed without a suffix gets suggested's.
// When the chosen name exists, a question box over the dialog asks whether to replace it (the
// replace_file_title box); No leaves the dialog open. on_chosen gets the
// chosen path once the dialog has gone and the keyboard is back where it was; Cancel, the
// close button, Escape and a click outside choose nothing.
Child_window& show_save_file_window(QWidget& gui, const QString& title, const QString& suggested,
                                    std::function<void(const QString&)> on_chosen);

enum class Box_kind { info, error };

// The focus inside gui's window now, or null: what a message box gives the keyboard back to.
QWidget* focus_in_window(QWidget& gui);

// A box titled "Info" or "Error" after kind, with text and one button "Okay" that removes it;
// error boxes show the error icon, info boxes the information icon. No overlay: the main window
// stays usable and several boxes can stack, each a step away from the ones still shown. The box
// is as wide as its text needs, up to gui's width, and wraps at spaces and path separators.
// Okay has the focus, so Enter dismisses the box. When the last box that had the keyboard goes,
// the keyboard goes back to return_focus (by default the focus before the box; a focus inside
// another box stands for where that box returns), never to a button the player did not choose.
// The text can be selected with the mouse or the keyboard and copied (Ctrl+C or the context
// menu; with nothing selected, all of it) as it was given. With written (a file or folder a job
// wrote) the box has "Show in folder", which opens the folder that holds it (a folder itself).
Child_window& show_message_box(QWidget& gui, Box_kind kind, const QString& text,
                               QWidget* return_focus = nullptr, const QString& written = {});

// The folder "Show in folder" opens for written: a folder itself, else the folder of the file.
QString folder_to_show(const QString& written);

// A question titled title with text and the buttons Yes and No, over an overlay like a dialog:
// answer gets true for Yes, false for No, Escape, the close button or a click beside the box,
// once the box has gone and the keyboard is back where it was. No has the keyboard.
Child_window& show_question_box(QWidget& gui, const QString& title, const QString& text,
                                std::function<void(bool)> answer);

// The kind a message box was shown with.
Box_kind message_box_kind(const Child_window& box);

// The text a message box shows, exactly as it was given.
QString message_box_text(const Child_window& box);

// The child window drawn on top of all others in gui, or null.
Child_window* topmost_child_window(QWidget& gui);

// Whether a window opened by open_window_with_focus is shown in gui.
bool has_focused_window(QWidget& gui);

// Whether box is a message box of show_message_box.
bool is_message_box(const Child_window& window);

inline constexpr char show_in_folder_name[] = "messageBoxShowInFolder";

// Object names of a question box and its buttons.
inline constexpr char question_box_name[] = "questionBox";
inline constexpr char question_yes_name[] = "questionBoxYes";
inline constexpr char question_no_name[] = "questionBoxNo";

// The title of every question before a file is replaced.
inline constexpr char replace_file_title[] = "Replace the file?";
// The save dialog's question for a name that is taken: %1 the file's full path.
inline constexpr char replace_chosen_file_question[] = "\"%1\" is there already. Replace it?";
