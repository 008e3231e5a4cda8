#include "app/window_stack.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/accessible_roles.h"
#include "app/child_window.h"
#include "app/overlay.h"
#include "image/image_forms.h"

namespace {
// "Disc images (*.bin *.img …)": every suffix of the image forms.
QStringList disc_image_filters() {
    QStringList patterns;
    for (const std::string_view suffix : image_suffixes()) {
        patterns.append(u'*' + QString::fromLatin1(suffix.data(), qsizetype(suffix.size())));
    }
    return {QStringLiteral("Disc images (%1)").arg(patterns.join(u' ')),
            QStringLiteral("All files (*)")};
}

// Room for the name, size, type and date columns and the whole filter line.
constexpr int file_dialog_width = 640;
constexpr int file_dialog_height = 440;
constexpr char file_dialog_name[] = "fileDialogWindow";
// Qt's own tool buttons and lists show no focus of their own under every style.
constexpr char file_dialog_focus_marks[] =
    "QToolButton:focus { border: 2px solid rgb(28, 66, 76); border-radius: 3px; }"
    "QAbstractItemView:focus { border: 2px solid rgb(28, 66, 76); }";
constexpr char message_box_name[] = "messageBox";
constexpr char message_property[] = "message";
constexpr char kind_property[] = "kind";
constexpr char okay_name[] = "messageBoxOkay";
// Room between a message box and the window's edges, and around its text.
constexpr int message_outer_margin = 12;
constexpr int message_text_margin = 10;
constexpr int message_min_text_width = 220;
constexpr int message_icon_size = 32;
// Stacked boxes move this far right and down, and start over after this many steps.
constexpr int stack_step = 24;
constexpr int stack_steps = 8;
// Lets the line breaker break after a path separator as it does after a space.
constexpr char16_t break_opportunity = u'\u200B';

// Removal happens inside the handlers of the removed widgets, so deletion waits for the loop.
void remove(QWidget* widget) {
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
    }
}

// After the closing handlers: a dialog's own hiding moves the focus around first.
void give_focus_back(const QPointer<QWidget>& before) {
    QTimer::singleShot(0, before, [before] {
        if (before && before->isVisible() && before->isEnabled()) {
            before->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Takes every other child of gui out of the keyboard's reach; returns those to give back.
std::vector<QPointer<QWidget>> disable_siblings(QWidget& gui, const QWidget& keep_a,
                                                const QWidget& keep_b) {
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* child : gui.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != &keep_a && child != &keep_b && child->isEnabled()) {
            child->setEnabled(false);
            disabled.emplace_back(child);
        }
    }
    return disabled;
}

QString with_break_opportunities(const QString& text) {
    QString shown;
    shown.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        shown.append(c);
        if (c == u'/' || c == u'\\') {
            shown.append(QChar(break_opportunity));
        }
    }
    return shown;
}

// Copies from a box's text as it was given: without the break opportunities it is shown with.
class Clean_copy : public QObject {
  public:
    explicit Clean_copy(QLabel& label) : QObject(&label), label_(label) {
        label.installEventFilter(this);
        label.setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* copy = new QAction(QStringLiteral("Copy"), &label);
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetShortcut);
        auto* select_all = new QAction(QStringLiteral("Select all"), &label);
        select_all->setShortcut(QKeySequence::SelectAll);
        select_all->setShortcutContext(Qt::WidgetShortcut);
        label.addAction(copy);
        label.addAction(select_all);
        connect(copy, &QAction::triggered, this, [this] { copy_to(QClipboard::Clipboard); });
        connect(select_all, &QAction::triggered, this,
                [this] { label_.setSelection(0, static_cast<int>(label_.text().size())); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            copy_to(QClipboard::Clipboard);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            QGuiApplication::clipboard()->supportsSelection()) {
            // After the label has put its own selection there.
            QTimer::singleShot(0, this, [this] {
                if (label_.hasSelectedText()) {
                    copy_to(QClipboard::Selection);
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void copy_to(QClipboard::Mode mode) {
        const QString shown = label_.hasSelectedText() ? label_.selectedText() : label_.text();
        QGuiApplication::clipboard()->setText(QString(shown).remove(QChar(break_opportunity)),
                                              mode);
    }

    QLabel& label_;
};

int widest_line(const QLabel& label, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(line));
    }
    return widest + 2;  // rounding of the advances
}

// The box's icon and its text beside it, as wide as the text needs up to gui's width, the text
// selectable and copied as given.
void add_box_text(Child_window& box, QWidget& gui, QStyle::StandardPixmap icon_kind,
                  const QString& text, const char* icon_name, const char* text_name) {
    auto* body = new QWidget(&box.content());
    auto* body_layout = new QHBoxLayout(body);
    body_layout->setContentsMargins(message_text_margin, message_text_margin, message_text_margin,
                                    4);
    auto* icon = new QLabel(body);
    icon->setObjectName(QString::fromLatin1(icon_name));
    icon->setPixmap(
        box.style()->standardIcon(icon_kind).pixmap(message_icon_size, message_icon_size));
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(with_break_opportunities(text), body);
    label->setObjectName(QString::fromLatin1(text_name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::ClickFocus);  // the buttons keep the keyboard; a click selects
    new Clean_copy(*label);
    const int room = gui.width() - 2 * message_outer_margin - 2 * message_text_margin -
                     message_icon_size - body_layout->spacing() - 2;
    label->setFixedWidth(std::clamp(widest_line(*label, text), message_min_text_width,
                                    std::max(room, message_min_text_width)));
    body_layout->addWidget(icon, 0, Qt::AlignTop);
    body_layout->addWidget(label, 1);
    box.content_layout().addWidget(body);
    box.content_layout().setContentsMargins(0, 0, 0, 8);
    box.setAccessibleDescription(text);
}

// The row of buttons under a box's text, centred.
QHBoxLayout& add_box_buttons(Child_window& box) {
    auto* buttons = new QWidget(&box.content());
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    box.content_layout().addWidget(buttons, 0, Qt::AlignHCenter);
    return *layout;
}

// The smallest step that no shown box uses, so every stacked box stays in sight.
int free_stack_step(QWidget& gui) {
    std::vector<bool> used(stack_steps, false);
    for (Child_window* window : gui.findChildren<Child_window*>(Qt::FindDirectChildrenOnly)) {
        if (window->isVisible() && is_message_box(*window)) {
            used[static_cast<std::size_t>(window->offset().x() / stack_step) % stack_steps] = true;
        }
    }
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? 0 : static_cast<int>(free - used.begin());
}
// The box a widget lies in, or null.
Child_window* message_box_of(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* box = qobject_cast<Child_window*>(w); box != nullptr && is_message_box(*box)) {
            return box;
        }
    }
    return nullptr;
}

// The topmost message box shown in gui other than leaving, or null.
Child_window* topmost_other_box(QWidget& gui, const Child_window* leaving) {
    const auto windows = gui.findChildren<Child_window*>(Qt::FindDirectChildrenOnly);
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (*window != leaving && (*window)->isVisible() && is_message_box(**window)) {
            return *window;
        }
    }
    return nullptr;
}
}  // namespace

QWidget* focus_in_window(QWidget& gui) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && gui.window()->isAncestorOf(focus) ? focus : nullptr;
}

std::function<void()> open_window_with_focus(QWidget& gui, Child_window& window, Focused_use use) {
    const QPointer<QWidget> focus_before = focus_in_window(gui);
    auto* overlay = new Overlay(gui);
    auto disabled =
        std::make_shared<std::vector<QPointer<QWidget>>>(disable_siblings(gui, *overlay, window));
    overlay->show();
    overlay->raise();
    window.show();
    window.raise();
    window.setFocus();
    auto close = [window = QPointer<Child_window>(&window), overlay = QPointer<Overlay>(overlay),
                  disabled, focus_before, use] {
        remove(window);
        remove(overlay);
        for (const QPointer<QWidget>& widget : *disabled) {
            if (widget) {
                widget->setEnabled(true);
            }
        }
        disabled->clear();
        if (use == Focused_use::dialog) {
            give_focus_back(focus_before);
        } else if (focus_before && focus_before->isVisible() && focus_before->isEnabled()) {
            focus_before->setFocus(Qt::OtherFocusReason);
        }
    };
    if (use == Focused_use::dialog) {
        QObject::connect(overlay, &Overlay::clicked, &window, close);
        QObject::connect(&window, &Child_window::close_requested, &window, close);
    }
    return close;
}

namespace {
struct File_dialog {
    Child_window* window;
    QFileDialog* dialog;
};

// A save dialog whose question before a taken name is a box of ours over it, like every other
// box, rather than a window of the system's.
class Save_dialog : public QFileDialog {
  public:
    Save_dialog(QWidget& parent, QWidget& gui) : QFileDialog(&parent), gui_(gui) {
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        const QFileInfo file(chosen.value(0));
        if (confirmed_ == chosen.value(0) || chosen.isEmpty() || !file.exists() || file.isDir()) {
            QFileDialog::accept();
            return;
        }
        show_question_box(gui_, QString::fromLatin1(replace_file_title),
                          QString::fromLatin1(replace_chosen_file_question)
                              .arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                          [dialog = QPointer<Save_dialog>(this), path = chosen.value(0)](bool yes) {
                              if (dialog && yes) {
                                  dialog->confirmed_ = path;
                                  dialog->accept();
                              }
                          });
    }

  private:
    QWidget& gui_;
    QString confirmed_;  // the taken name the player said Yes to
};

// A file dialog of ours titled title, inside a new child window of gui, not shown yet.
File_dialog make_file_dialog(QWidget& gui, const QString& title, const QString& confirm_text,
                             bool saves = false) {
    auto* window = new Child_window(gui);
    window->setObjectName(file_dialog_name);
    window->set_title(title);
    QFileDialog* dialog =
        saves ? new Save_dialog(window->content(), gui) : new QFileDialog(&window->content());
    dialog->setWindowFlags(Qt::Widget);
    dialog->setStyleSheet(QString::fromLatin1(file_dialog_focus_marks));
    dialog->setWindowTitle(title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept, confirm_text);
    dialog->setSizeGripEnabled(false);
    window->content_layout().addWidget(dialog);
    return {window, dialog};
}

// Shows the dialog's window over the overlay with the keyboard in the name box; returns the
// close action.
std::function<void()> show_file_dialog(QWidget& gui, const File_dialog& made) {
    // Shown only now: showing it takes the focus, which must be given back afterwards.
    auto close = open_window_with_focus(gui, *made.window);
    made.dialog->show();
    made.window->set_client_size(file_dialog_width, file_dialog_height);
    if (auto* name_box = made.dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name_box->setFocus(Qt::OtherFocusReason);
    }
    return close;
}
}  // namespace

Child_window& show_load_file_window(QWidget& gui, const QString& title, QLineEdit& target,
                                    bool choose_file, const QString& start_path,
                                    std::function<void()> on_closing) {
    const File_dialog made = make_file_dialog(gui, title, QStringLiteral("Open"));
    QFileDialog* dialog = made.dialog;
    Child_window* window = made.window;
    dialog->setFileMode(choose_file ? QFileDialog::ExistingFile : QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, !choose_file);
    if (choose_file) {
        dialog->setNameFilters(disc_image_filters());
    }
    const QFileInfo start(start_path);
    if (!start_path.isEmpty() && start.exists()) {
        if (start.isDir()) {
            dialog->setDirectory(start.absoluteFilePath());
        } else {
            dialog->setDirectory(start.absolutePath());
            dialog->selectFile(start.fileName());
        }
    }
    const auto close = show_file_dialog(gui, made);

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

Child_window& show_save_file_window(QWidget& gui, const QString& title, const QString& suggested,
                                    std::function<void(const QString&)> on_chosen) {
    const File_dialog made = make_file_dialog(gui, title, QStringLiteral("Save"), true);
    QFileDialog* dialog = made.dialog;
    Child_window* window = made.window;
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(disc_image_filters());
    const QFileInfo start(suggested);
    dialog->setDefaultSuffix(start.suffix());
    if (start.absoluteDir().exists()) {
        dialog->setDirectory(start.absolutePath());
    }
    dialog->selectFile(start.fileName());
    const auto close = show_file_dialog(gui, made);

    auto chosen = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, window,
                     [chosen](const QString& path) { *chosen = path; });
    QObject::connect(dialog, &QDialog::finished, window,
                     [close, chosen, on_chosen, gui = QPointer<QWidget>(&gui)](int result) {
                         close();
                         if (result != QDialog::Accepted || chosen->isEmpty() || !gui) {
                             return;
                         }
                         // After the dialog's window has gone and given the keyboard back.
                         QTimer::singleShot(0, gui,
                                            [on_chosen, path = *chosen] { on_chosen(path); });
                     });
    return *window;
}

QString folder_to_show(const QString& written) {
    const QFileInfo info(written);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

Child_window& show_message_box(QWidget& gui, Box_kind kind, const QString& text,
                               QWidget* return_focus, const QString& written) {
    const bool is_error = kind == Box_kind::error;
    if (return_focus == nullptr) {
        return_focus = focus_in_window(gui);
    }
    // A box shown while another has the keyboard hands back to where that one would.
    if (Child_window* below = message_box_of(return_focus)) {
        return_focus = below->return_focus();
    }
    auto* box = new Child_window(gui);
    box->setObjectName(message_box_name);
    box->setProperty(message_property, text);
    box->setProperty(kind_property, is_error ? "error" : "info");
    box->setProperty(alert_property, true);
    box->set_title(is_error ? QStringLiteral("Error") : QStringLiteral("Info"));
    box->set_return_focus(return_focus);

    add_box_text(*box, gui,
                 is_error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation, text,
                 "messageBoxIcon", "messageBoxText");
    QHBoxLayout& buttons = add_box_buttons(*box);
    auto* okay = new QPushButton(QStringLiteral("Okay"));
    okay->setObjectName(okay_name);
    okay->setAccessibleName(QStringLiteral("Okay"));
    okay->setAccessibleDescription(QStringLiteral("Close this message"));
    buttons.addWidget(okay);
    if (!written.isEmpty()) {
        auto* show = new QPushButton(QStringLiteral("Show in folder"));
        show->setObjectName(show_in_folder_name);
        show->setAccessibleDescription(QStringLiteral("Open the folder of ") + written);
        buttons.addWidget(show);
        QObject::connect(show, &QPushButton::clicked, box, [folder = folder_to_show(written)] {
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        });
    }

    // The next box still shown takes the keyboard, and after the last one the keyboard goes
    // back, whichever order they are closed in. It moves before the box hides, so that hiding
    // never passes it along the tab chain to a button.
    const auto close = [box = QPointer<Child_window>(box), gui = QPointer<QWidget>(&gui)] {
        if (!box || !gui) {
            return;
        }
        QPointer<QWidget> next = box->return_focus();
        if (Child_window* other = topmost_other_box(*gui, box)) {
            next = other->findChild<QPushButton*>(okay_name);
        }
        const bool had_focus = box->isAncestorOf(QApplication::focusWidget());
        if (had_focus && next && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::OtherFocusReason);
        }
        remove(box);
        if (had_focus) {
            give_focus_back(next);
        }
    };
    QObject::connect(okay, &QPushButton::clicked, box, close);
    QObject::connect(box, &Child_window::close_requested, box, close);
    const int step = free_stack_step(gui);
    box->adjustSize();
    box->set_offset(QPoint(step * stack_step, step * stack_step));
    box->show();
    box->raise();
    okay->setFocus(Qt::OtherFocusReason);
    return *box;
}

Child_window& show_question_box(QWidget& gui, const QString& title, const QString& text,
                                std::function<void(bool)> answer) {
    auto* box = new Child_window(gui);
    box->setObjectName(question_box_name);
    box->setProperty(message_property, text);
    box->setProperty(alert_property, true);
    box->set_title(title);

    add_box_text(*box, gui, QStyle::SP_MessageBoxQuestion, text, "questionBoxIcon",
                 "questionBoxText");
    QHBoxLayout& buttons = add_box_buttons(*box);
    auto* yes = new QPushButton(QStringLiteral("Yes"));
    auto* no = new QPushButton(QStringLiteral("No"));
    yes->setObjectName(question_yes_name);
    no->setObjectName(question_no_name);
    for (QPushButton* button : {yes, no}) {
        button->setAutoDefault(true);  // Enter presses the button that has the keyboard
        buttons.addWidget(button);
    }

    const auto close = open_window_with_focus(gui, *box);
    // The answer once the box has gone and the keyboard is back, so that what it starts
    // (a job and its boxes) finds the window as it was.
    auto answered = std::make_shared<bool>(false);
    const auto give = [close, answered, answer, gui = QPointer<QWidget>(&gui)](bool yes_given) {
        if (*answered) {
            return;
        }
        *answered = true;
        close();
        if (gui) {
            QTimer::singleShot(0, gui, [answer, yes_given] { answer(yes_given); });
        }
    };
    QObject::connect(yes, &QPushButton::clicked, box, [give] { give(true); });
    QObject::connect(no, &QPushButton::clicked, box, [give] { give(false); });
    // Escape, the close button and a click beside the box (on its overlay, the newest) are a No.
    QObject::connect(box, &Child_window::close_requested, box, [give] { give(false); });
    const auto overlays = gui.findChildren<Overlay*>(Qt::FindDirectChildrenOnly);
    QObject::connect(overlays.last(), &Overlay::clicked, box, [give] { give(false); });
    box->adjustSize();
    box->set_offset(QPoint());
    no->setFocus(Qt::OtherFocusReason);
    return *box;
}

Box_kind message_box_kind(const Child_window& box) {
    return box.property(kind_property).toString() == QLatin1String("error") ? Box_kind::error
                                                                            : Box_kind::info;
}

QString message_box_text(const Child_window& box) {
    return box.property(message_property).toString();
}

Child_window* topmost_child_window(QWidget& gui) {
    // Children are kept in stacking order, the topmost last.
    const auto windows = gui.findChildren<Child_window*>(Qt::FindDirectChildrenOnly);
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if ((*window)->isVisible()) {
            return *window;
        }
    }
    return nullptr;
}

bool has_focused_window(QWidget& gui) {
    for (Overlay* overlay : gui.findChildren<Overlay*>(Qt::FindDirectChildrenOnly)) {
        if (overlay->isVisible()) {
            return true;
        }
    }
    return false;
}

bool is_message_box(const Child_window& window) {
    return window.objectName() == QLatin1String(message_box_name);
}
