/*
 * Sees widget key events before the widgets do and decides which are used up here. eventFilter
 * drops repeated offers of one event through first_delivery, then sends presses to key_pressed and
 * releases to key_released. Escape and Enter depend on the topmost child window and the receiver,
 * while Left Control switches the shared Action_rules in and out of test mode. Returning true
 * keeps a key from its widget; false lets it travel on.
 */
#include "app/key_filter.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include "app/action_rules.h"
#include "app/child_window.h"
#include "app/window_stack.h"

namespace {
// Scan codes of Right Control: X11 keycode, and Windows' with its extended-key bit.
constexpr quint32 x11_right_control = 105;
constexpr quint32 windows_right_control = 0x11D;

bool is_enter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool is_menu(const QWidget& widget) {
    return qobject_cast<const QMenuBar*>(&widget) != nullptr ||
           qobject_cast<const QMenu*>(&widget) != nullptr;
}

QPushButton* okay_button(Child_window& box) {
    // Null when the child window holds no button of that name; enter then still swallows the key.
    return box.findChild<QPushButton*>(QStringLiteral("messageBoxOkay"));
}
}  // namespace

bool is_left_control(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Control) {
        return false;
    }
    const quint32 code = key.nativeScanCode();
    return code != x11_right_control && code != windows_right_control;
}

Key_filter::Key_filter(QWidget& window, QWidget& gui, const QPushButton& randomize_button,
                       Action_rules& rules, std::function<void()> randomize_action)
    : QObject(&window),
      window_(window),
      gui_(gui),
      randomize_button_(randomize_button),
      rules_(rules),
      randomize_action_(std::move(randomize_action)) {}

bool Key_filter::first_delivery(QObject* watched, const QEvent* event) {
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver != &window_ && !window_.isAncestorOf(receiver)) {
        return false;  // another top-level window's key
    }
    // The stored event pointer is only compared, never read, since the event may be gone. A later
    // event can reuse the address, so the receiver must also be an ancestor of the last one: a key
    // ignored by a line edit and offered to its parent counts as passed up, a second key to the
    // same line edit does not.
    const bool passed_up = event == last_event_ && last_receiver_ != nullptr &&
                           receiver != last_receiver_ && receiver->isAncestorOf(last_receiver_);
    last_event_ = event;
    last_receiver_ = receiver;
    return !passed_up;
}

bool Key_filter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The isWidgetType test has to precede first_delivery, which casts watched to QWidget
    // unchecked.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        !first_delivery(watched, event)) {
        return QObject::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (type == QEvent::KeyPress) {
        return key_pressed(*static_cast<QWidget*>(watched), key);
    }
    key_released(key);
    return false;
}

bool Key_filter::key_pressed(QWidget& receiver, const QKeyEvent& key) {
    if (key.key() == Qt::Key_Escape) {
        return escape(receiver);
    }
    bool used = false;
    if (is_enter(key)) {
        used = enter(receiver);
    }
    // The job above ran in the mode in force before this key; test mode follows it.
    if (is_left_control(key)) {
        left_control_down_ = true;
    } else if (!key.modifiers().testFlag(Qt::ControlModifier)) {
        left_control_down_ = false;  // its release went elsewhere
    }
    if (left_control_down_) {
        rules_.enter_test_mode();
    }
    return used;
}

void Key_filter::key_released(const QKeyEvent& key) {
    // Holding the key down can produce auto-repeat releases; those must not end test mode.
    if (is_left_control(key) && !key.isAutoRepeat()) {
        left_control_down_ = false;
        rules_.leave_test_mode();
    }
}

bool Key_filter::escape(QWidget& receiver) {
    if (is_menu(receiver)) {
        return false;
    }
    if (Child_window* topmost = topmost_child_window(gui_)) {
        // This only emits close_requested; the window's opener does the closing.
        topmost->request_close();
    } else {
        window_.close();
    }
    return true;
}

bool Key_filter::enter(QWidget& receiver) {
    if (has_focused_window(gui_) || is_menu(receiver)) {
        return false;  // the dialog, About or the menu acts on it
    }
    for (const QPointer<QWidget>& taker : enter_takers_) {
        // The exemption ends while a child window is open, so Enter then goes to that window
        // instead. A destroyed taker reads as null and matches nothing.
        if (taker == &receiver && !topmost_child_window(gui_)) {
            return false;
        }
    }
    if (auto* button = qobject_cast<QPushButton*>(&receiver)) {
        // A disabled button still uses up the key, so Enter on it never falls through to
        // Randomize.
        if (button->isEnabled()) {
            button->click();
        }
        return true;
    }
    if (Child_window* topmost = topmost_child_window(gui_)) {
        if (QPushButton* okay = okay_button(*topmost)) {
            okay->click();
        }
        return true;
    }
    if (randomize_button_.isEnabled()) {
        randomize_action_();
    }
    // Even after Randomize has run, the receiver still gets the key.
    return false;
}
