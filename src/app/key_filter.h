// The window's own keys, seen before any widget: Escape, Enter/Return and Left Control.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class Action_rules;
class QKeyEvent;
class QPushButton;
class QWidget;

class Key_filter : public QObject {
    Q_OBJECT
  public:
    // Install on the application so that it sees keys over every widget and dialog. gui holds
    // the child windows (dialogs, About, message boxes).
    Key_filter(QWidget& window, QWidget& gui, const QPushButton& randomize_button,
               Action_rules& rules, std::function<void()> randomize_action);

    // Enter in widget is its own (the settings-code box applies its code): never Randomize.
    void let_take_enter(QWidget& widget) { enter_takers_.emplace_back(&widget); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A key event ignored by a widget is offered to its parents; only the first offer counts.
    bool first_delivery(QObject* watched, const QEvent* event);
    bool key_pressed(QWidget& receiver, const QKeyEvent& key);
    void key_released(const QKeyEvent& key);
    // Escape: in the menu bar the menu's own (it closes the menu); otherwise the topmost child
    // window closes (a file dialog as if cancelled); with none open, the program. Returns
    // whether the key was used up here.
    bool escape(QWidget& receiver);
    // Enter acts on what has the keyboard: a focused button is pressed, a file dialog or the
    // menu takes the key, an open message box is dismissed; only the main window itself runs
    // Randomize. Returns whether the key was used up here.
    bool enter(QWidget& receiver);

    QWidget& window_;
    QWidget& gui_;
    const QPushButton& randomize_button_;
    Action_rules& rules_;
    std::function<void()> randomize_action_;
    bool left_control_down_ = false;
    const QEvent* last_event_ = nullptr;
    QPointer<QWidget> last_receiver_;
    std::vector<QPointer<QWidget>> enter_takers_;
};

// Left Control as opposed to Right Control, by the platform's scan code.
bool is_left_control(const QKeyEvent& key);
