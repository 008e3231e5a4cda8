// The program's window: a fixed 775 × 530 frame whose content is the chosen pack layout.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/action_rules.h"
#include "app/main_actions.h"
#include "app/remembered_options.h"
#include "app/remembered_paths.h"
#include "app/widget_handles.h"
#include "jobs/jobs.h"

class QMimeData;
class Settings_box;
class Texture_loader;

class Main_window : public QWidget {
    Q_OBJECT
  public:
    static constexpr int width_px = 775;
    static constexpr int height_px = 530;

    // Loads the layout entry, sets the icon, finds the handles, attaches the tool tips,
    // connects the widgets and fills the path boxes with the paths of the last run. Throws the
    // start-up failures (pack messages, Gui_error, a widget the layout lacks).
    Main_window(const std::string& layout_entry, Texture_loader& textures,
                Job_settings settings = {});
    ~Main_window() override;

    // The content widget into which layouts, dialogs and message boxes go.
    QWidget& gui() { return *gui_; }
    const Widget_handles& handles() const { return handles_; }
    const Action_rules& rules() const { return rules_; }
    Settings_box& settings_box() { return *settings_box_; }
    // Runs the test or the randomize job, as the Randomize button and Enter do.
    void run_randomize_action() { actions_->randomize(); }
    // Opens the About window, as its menu entry does.
    void open_about();
    // The layout's own options again, as the "Reset options" menu entry does.
    void reset_options() { remembered_options_->reset(); }
    // Puts paths into the boxes as choosing them does; an empty one leaves its box alone.
    void set_paths(const QString& image, const QString& folder);

  protected:
    // A file dropped on the window goes into the image box, a folder into the folder box.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void set_up_frame();
    void connect_widgets();
    void connect_path_boxes();
    void connect_menu();
    void switch_multiplier(bool checked);
    void open_path_dialog(const QString& title, bool choose_file);

    Texture_loader& textures_;
    QWidget* gui_ = nullptr;
    Widget_handles handles_;
    Action_rules rules_;
    Settings_box* settings_box_ = nullptr;  // owned by the layout's form
    std::unique_ptr<Main_actions> actions_;
    Remembered_paths remembered_;
    Remembered_options* remembered_options_ = nullptr;  // owned by this window
};

// The local files and folders that a drop carries, as absolute paths.
QStringList dropped_paths(const QMimeData& data);
