/*
 * Builds the fixed-size window around a pack layout and ties its widgets to the rules, the jobs
 * and the remembered state. The constructor's order matters: frame, content widget, layout,
 * handles, the objects that use those handles, signal connections, and then the remembered paths,
 * which so pass through the connected slots. Typed, dropped and remembered paths all end as text
 * in a path box, whose textChanged signal updates the button rules and the remembered paths.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/about_window.h"
#include "app/accessible_names.h"
#include "app/accessible_roles.h"
#include "app/guard.h"
#include "app/key_filter.h"
#include "app/layout_loader.h"
#include "app/multiplier_field.h"
#include "app/output_choice.h"
#include "app/panel_tool_tips.h"
#include "app/path_text.h"
#include "app/radio_tab_stops.h"
#include "app/settings_box.h"
#include "app/tool_tips.h"
#include "app/window_icon.h"
#include "app/window_look.h"
#include "app/window_palette.h"
#include "app/window_stack.h"
#include "jobs/set_options.h"

namespace {
constexpr char window_title[] = "KRV Randomizer";
constexpr char about_item[] = "About";
constexpr char reset_options_item[] = "actionResetOptions";

// The box's own path when it exists, else its folder when that exists, else the last folder.
QString dialog_start(const QString& current, const QString& last_folder) {
    if (current.isEmpty()) {
        return last_folder;
    }
    if (QFileInfo::exists(current)) {
        return current;
    }
    // Works on the text alone, so a missing /games/new.bin still gives /games; a relative path
    // resolves against the working directory.
    const QString folder = QFileInfo(current).absolutePath();
    return QFileInfo(folder).isDir() ? folder : last_folder;
}

// Qt keeps the mnemonic marker in an action's text, so "&About" has to match as well; the
// comparison is case-sensitive.
bool is_about(const QAction& action) {
    return QString(action.text()).remove(u'&') == QLatin1String(about_item);
}
}  // namespace

Main_window::Main_window(const std::string& layout_entry, Texture_loader& textures,
                         Job_settings settings)
    : textures_(textures), rules_(handles_) {
    // Before any widget is made: the layouts are drawn for this look alone.
    use_window_look();
    install_accessible_roles();
    set_up_frame();
    gui_ = new QWidget(this);
    gui_->setObjectName("gui");
    // Needs set_up_frame first: its setFixedSize makes rect() 775 by 530 here, before the layout
    // is loaded into gui_.
    gui_->setGeometry(rect());
    auto* gui_layout = new QVBoxLayout(gui_);
    gui_layout->setContentsMargins(0, 0, 0, 0);
    QWidget* form = load_layout(layout_entry, *gui_, textures_);
    gui_layout->addWidget(form);

    set_window_icon(*this);
    // rules_ was built on handles_ while it was still empty, so no rule may run before this
    // assignment.
    handles_ = find_handles(*form, layout_entry);
    fill_output_choice(*handles_.output_combo_box);
    make_multiplier_editable(*handles_.multiplier_edit_box, *handles_.multiplier_spin_button);
    setStyleSheet(QString::fromLatin1(tool_tip_style_sheet));
    attach_tool_tips(*form, layout_entry);
    attach_panel_tool_tips(*form);
    settings_box_ = new Settings_box(*form, layout_entry, *gui_, handles_);
    // Main_actions keeps references to the content widget, the handles, the rules and the settings
    // box, so all four must exist by now and outlive it.
    actions_ = std::make_unique<Main_actions>(*gui_, handles_, rules_, std::move(settings),
                                              *settings_box_);
    connect_widgets();
    connect_path_boxes();
    connect_menu();
    remembered_options_ =
        new Remembered_options(handles_, *settings_box_->spoiler_check_box(), *this);
    // One group per option; an option without radio buttons adds an empty one, and null entries
    // are left out.
    std::vector<std::vector<QRadioButton*>> groups;
    for (const Option_widgets& widgets : handles_.options) {
        auto& group = groups.emplace_back();
        std::copy_if(widgets.buttons.begin(), widgets.buttons.end(), std::back_inserter(group),
                     [](const QRadioButton* button) { return button != nullptr; });
    }
    keep_tab_on_checked_buttons(groups, *this);
    name_controls(*form);
    // Called directly because the boxes may stay empty: without a remembered path set_paths
    // changes no text, and no textChanged would bring the buttons up to date.
    rules_.after_dialog();
    set_paths(remembered_.image(), remembered_.folder());
    handles_.krv_bin_edit_box->setFocus(Qt::OtherFocusReason);
}

Main_window::~Main_window() {
    // The boxes lose the keyboard while the window goes, after its members have gone.
    for (QLineEdit* box : {handles_.krv_bin_edit_box, handles_.enemyset_bin_edit_box}) {
        // The null signal and slot drop every connection from the box to this window. The QWidget
        // base deletes the boxes only after rules_ and remembered_ are destroyed, and a late
        // signal would still use them.
        disconnect(box, nullptr, this, nullptr);
    }
}

void Main_window::set_up_frame() {
    setObjectName("window");
    setWindowTitle(QString::fromLatin1(window_title));
    // CustomizeWindowHint turns off the default title bar hints, so only the title and the close
    // button are asked for; the size is fixed anyway.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(width_px, height_px);
    setPalette(window_palette());
    setAutoFillBackground(true);
    setAcceptDrops(true);
}

void Main_window::connect_widgets() {
    const Widget_handles& h = handles_;
    connect(h.image_dialog_button, &QPushButton::clicked, this,
            [this] { open_path_dialog(QStringLiteral("Open KRV bin"), true); });
    connect(h.folder_dialog_button, &QPushButton::clicked, this,
            [this] { open_path_dialog(QStringLiteral("Select DATAFILE Folder"), false); });
    connect(h.randomize_button, &QPushButton::clicked, this, [this] { actions_->randomize(); });
    connect(h.import_button, &QPushButton::clicked, this, [this] { actions_->import_files(); });
    connect(h.export_button, &QPushButton::clicked, this, [this] { actions_->export_files(); });
    connect(h.output_combo_box, &QComboBox::currentIndexChanged, this,
            [this] { rules_.after_output_change(); });
    // toggled, unlike clicked, also fires when code changes the check box, so switch_multiplier
    // runs then too.
    connect(h.multiplier_check_box, &QCheckBox::toggled, this,
            [this](bool checked) { switch_multiplier(checked); });
    // Carries the value from the spin button to the field; the way back is commit_multiplier,
    // which has to run before a job reads the options.
    connect(h.multiplier_spin_button, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        handles_.multiplier_edit_box->setText(QString::number(multiplier_value(value)));
    });
    // A click starts a job but leaves the keyboard where the player had it, so that keys that
    // close the job's boxes never reach the button again.
    for (QPushButton* job_button : {h.randomize_button, h.import_button, h.export_button}) {
        job_button->setFocusPolicy(Qt::TabFocus);
    }
    auto* keys = new Key_filter(*this, *gui_, *h.randomize_button, rules_,
                                [this] { actions_->randomize(); });
    keys->let_take_enter(*settings_box_->code_edit_box());
    // Installed on the application, the filter sees events before the widget they are meant for,
    // whichever has the keyboard.
    qApp->installEventFilter(keys);
}

void Main_window::connect_path_boxes() {
    for (QLineEdit* box : {handles_.krv_bin_edit_box, handles_.enemyset_bin_edit_box}) {
        box->setReadOnly(false);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setClearButtonEnabled(true);
        // Drops go to the window, which tells a file from a folder.
        box->setAcceptDrops(false);
        // Typed, pasted, dropped or chosen: the buttons follow every change.
        connect(box, &QLineEdit::textChanged, this, [this] { rules_.after_dialog(); });
        // Shown cleaned once the player is done with the box; not while typing, where a
        // trailing blank may be the start of the next word.
        connect(box, &QLineEdit::editingFinished, this, [box] {
            // Rewriting only a text that differs spares the cursor and the undo history of a clean
            // one; a real change emits textChanged and so updates the rules and the remembered
            // path again.
            if (const QString path = clean_path(box->text()); path != box->text()) {
                box->setText(path);
            }
        });
    }
    // Runs on each change, so a half-typed path is passed on too, and a cleared box passes an
    // empty one.
    connect(handles_.krv_bin_edit_box, &QLineEdit::textChanged, this,
            [this](const QString& path) { remembered_.set_image(clean_path(path)); });
    connect(handles_.enemyset_bin_edit_box, &QLineEdit::textChanged, this,
            [this](const QString& path) { remembered_.set_folder(clean_path(path)); });
}

void Main_window::set_paths(const QString& image, const QString& folder) {
    // Tested after cleaning, so a text that cleans to nothing also leaves the box as it was.
    if (const QString path = clean_path(image); !path.isEmpty()) {
        handles_.krv_bin_edit_box->setText(path);
    }
    if (const QString path = clean_path(folder); !path.isEmpty()) {
        handles_.enemyset_bin_edit_box->setText(path);
    }
}

// Both drag handlers use this. Web links are skipped, so an empty list means that the drop holds
// nothing the window can take.
QStringList dropped_paths(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            paths.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
        }
    }
    return paths;
}

void Main_window::dragEnterEvent(QDragEnterEvent* event) {
    // Behind a dialog or About the window takes nothing, as with clicks.
    if (!has_focused_window(*gui_) && !dropped_paths(*event->mimeData()).isEmpty()) {
        // Qt delivers the later drop only to a widget that accepted the drag here.
        event->acceptProposedAction();
    }
}

void Main_window::dropEvent(QDropEvent* event) {
    // Asked again because a dialog may have opened between the drag's entry and the drop.
    if (has_focused_window(*gui_)) {
        return;
    }
    QString image;
    QString folder;
    for (const QString& path : dropped_paths(*event->mimeData())) {
        // Whatever is not a folder counts as the image, and the first of each kind wins: a.cue,
        // a.bin and DATA give a.cue and DATA.
        QString& slot = QFileInfo(path).isDir() ? folder : image;
        if (slot.isEmpty()) {
            slot = path;
        }
    }
    // A drop of just a folder leaves image empty, so the image box keeps its path.
    set_paths(image, folder);
    event->acceptProposedAction();
}

void Main_window::connect_menu() {
    QMenuBar& bar = *handles_.menu_bar;
    // A plain "About" entry, or an item of that name in a menu; "Reset options" by its name.
    connect(&bar, &QMenuBar::triggered, this, [this](QAction* action) {
        // An action that only opens a submenu is no command; a top-level "About" menu would
        // otherwise pass the is_about test below.
        if (action->menu() != nullptr) {
            return;
        }
        if (is_about(*action)) {
            open_about();
        } else if (action->objectName() == QLatin1String(reset_options_item)) {
            reset_options();
        } else if (action == handles_.test_run_action && action->isEnabled()) {
            actions_->test_run();
        }
    });
    // A top-level "About" menu without items opens the window as it drops down.
    for (QAction* action : bar.actions()) {
        QMenu* menu = action->menu();
        if (menu != nullptr && is_about(*action) && menu->actions().isEmpty()) {
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                // aboutToShow comes before the menu is visible, so the close waits until control
                // is back in the event loop. With menu as context, the timer does nothing once the
                // menu is gone.
                QTimer::singleShot(0, menu, &QMenu::close);
                open_about();
            });
        }
    }
}

// Switching on resets the multiplier to 1, so code that sets both must check the box before it
// sets the value.
void Main_window::switch_multiplier(bool checked) {
    handles_.multiplier_edit_box->setEnabled(checked);
    handles_.multiplier_spin_button->setEnabled(checked);
    if (checked) {
        // Set here as well because setValue(1.0) emits nothing when the spin button is at 1
        // already, and a typed but uncommitted 25 would stay in the field.
        handles_.multiplier_edit_box->setText(QStringLiteral("1"));
        handles_.multiplier_spin_button->setValue(1.0);
    }
}

void Main_window::open_path_dialog(const QString& title, bool choose_file) {
    QLineEdit& target = choose_file ? *handles_.krv_bin_edit_box : *handles_.enemyset_bin_edit_box;
    const QString start = dialog_start(clean_path(target.text()), remembered_.last_folder());
    // The callback covers a choice equal to the box's present text, for which setText emits no
    // textChanged.
    show_load_file_window(*gui_, title, target, choose_file, start,
                          [this] { rules_.after_dialog(); });
}

void Main_window::open_about() {
    try {
        open_about_window(*gui_, textures_);
    } catch (const std::exception& error) {
        // Exceptions must not travel through Qt's signal and event code, so they end here.
        end_through_guard(error);
    }
}
