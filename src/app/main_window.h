// The program's window: a fixed 775 × 530 frame whose content is the chosen pack layout.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/action_rules.h"
#include "app/main_actions.h"
#include "app/widget_handles.h"
#include "jobs/jobs.h"

class Texture_loader;

class Main_window : public QWidget {
    Q_OBJECT
  public:
    static constexpr int width_px = 775;
    static constexpr int height_px = 530;

    // Loads the layout entry, sets the icon, finds the handles, attaches the tool tips and
    // connects the widgets. Throws the start-up failures (pack messages, Gui_error, a widget
    // the layout lacks).
    Main_window(const std::string& layout_entry, Texture_loader& textures,
                Job_settings settings = {});
    ~Main_window() override;

    // The content widget into which layouts, dialogs and message boxes go.
    QWidget& gui() { return *gui_; }
    const Widget_handles& handles() const { return handles_; }
    const Action_rules& rules() const { return rules_; }
    // Runs the test or the randomize job, as the Randomize button and Enter do.
    void run_randomize_action() { actions_->randomize(); }

  private:
    void set_up_frame();
    void connect_widgets();
    void connect_about_menu();
    void switch_multiplier(bool checked);
    void open_path_dialog(const QString& title, bool choose_file);
    void open_about();

    Texture_loader& textures_;
    QWidget* gui_ = nullptr;
    Widget_handles handles_;
    Action_rules rules_;
    std::unique_ptr<Main_actions> actions_;
};
