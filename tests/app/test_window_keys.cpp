// The action-button rules, Enter, Escape, Left Control and the multiplier switch, driven by
// real key and mouse events.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QtTest>

#include "app/action_rules.h"
#include "app/key_filter.h"
#include "app/option_reader.h"
#include "app/overlay.h"
#include "app_test_support.h"
#include "image/undo_journal.h"
#include "jobs/jobs.h"

using namespace app_test;

namespace {
// Drives a real Window per test: paths go into the two edit boxes, keys and clicks follow, and the
// test reads back which buttons are enabled, the caption, the focus and the child windows shown.
// Expected button states are Buttons values handed to expect(). Left Control is a held state, so
// pressing and releasing it are separate helpers, and the steps between them run with the key
// down. Jobs are run on a missing image, which gives one error box each, or on an image with an
// undo journal beside it, which gives two. Opening or closing a child window is followed by
// settle() where the outcome is read next.
struct Buttons {
    bool randomize;
    bool import_export;
    const char* caption;
    bool test_mode;
};

// A failed QCOMPARE returns from this helper only: the calling test is marked as failed but goes
// on to its next step. One flag stands for both Import and Export, which switch together in every
// state tested here.
void expect(Window& window, const Buttons& expected) {
    const Widget_handles& h = window->handles();
    QCOMPARE(h.randomize_button->isEnabled(), expected.randomize);
    QCOMPARE(h.import_button->isEnabled(), expected.import_export);
    QCOMPARE(h.export_button->isEnabled(), expected.import_export);
    QCOMPARE(h.randomize_button->text(), QString(expected.caption));
    // The mode is read from the rules, apart from the caption, so a button that says "Test" while
    // the randomize job would run is found.
    QCOMPARE(window->rules().is_randomized_test(), expected.test_mode);
}

// Opens a path dialog with its button and cancels it, which applies the dialog rule.
void cancel_dialog(Window& window, QPushButton* opener) {
    click(opener);
    auto* dialog = window->gui().findChild<QFileDialog*>();
    QVERIFY(dialog != nullptr);
    // Cancel is clicked in the dialog's own button box, so the dialog ends the way it does for a
    // user.
    click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    settle();
    // findChild also finds hidden children, so this asks for the dialog to be gone from the tree.
    // One left behind could be picked up by the next call in place of the new dialog.
    QVERIFY(window->gui().findChild<QFileDialog*>() == nullptr);
}

// Sends the press without a release, so the key counts as held until release_left_control. With
// ControlModifier, QTest sends a Control press of its own before this one, so the window gets two
// in a row and the rules have to take the repeat.
void press_left_control(Window& window) {
    QTest::keyPress(window.window.get(), Qt::Key_Control, Qt::ControlModifier);
}

// No modifier is passed: with ControlModifier, QTest would add a second Control release after this
// one.
void release_left_control(Window& window) {
    QTest::keyRelease(window.window.get(), Qt::Key_Control);
}

// Counts each child window shown, whatever its kind, so the result is a number of boxes only while
// no file dialog or About window is open.
int error_boxes(Window& window) {
    return shown_windows(window->gui()).size();
}

// Leaves image as a job cut short does: randomized, with the journal of its old bytes beside
// it, so that the window's next job shows two boxes (the put-back notice, then its own).
bool interrupt_a_job(const QString& image, const QString& data) {
    // Read first, because the tool run next overwrites the image and these bytes go into the
    // journal.
    const QByteArray before = file_bytes(image);
    if (run_tool("krvrand", {"randomize", "--image", image, "--data", data, "--seed", "8"}) != 0) {
        return false;
    }
    // One run starting at 0 holds the whole old image. For an image of 1000 bytes, image_size is
    // 1000 and the run has 1000 bytes, so nothing of the randomized image is left out of the
    // put-back.
    Undo_journal journal;
    journal.image_size = static_cast<uint64_t>(before.size());
    journal.runs.push_back({0, std::vector<uint8_t>(before.begin(), before.end())});
    const std::vector<uint8_t> encoded = encode_undo_journal(journal);
    QFile file(image + ".krv-undo");
    // A short write gives a smaller count and so false. The file is closed as the function
    // returns, so the journal is complete on disk before the caller starts a job.
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(encoded.data()),
                      static_cast<qint64>(encoded.size())) == static_cast<qint64>(encoded.size());
}

// The states that come up again and again. Test mode leaves Randomize enabled under another
// caption and switches Import and Export off.
const Buttons all_disabled{false, false, "Randomize", false};
const Buttons normal{true, true, "Randomize", false};
const Buttons test_mode{true, false, "Test", true};
}  // namespace

class Window_keys_test : public QObject {
    Q_OBJECT
  private slots:
    // One window is taken through all the states in turn, so each step starts from what the one
    // before left behind. Moving or removing a step changes what the later ones check.
    void button_rules() {
        Window window;
        const Widget_handles& h = window->handles();
        expect(window, all_disabled);

        // The folder alone: only the test job is possible, and only while Left Control is held.
        h.enemyset_bin_edit_box->setText(window.temp.path());
        cancel_dialog(window, h.folder_dialog_button);
        expect(window, all_disabled);
        press_left_control(window);
        expect(window, test_mode);
        release_left_control(window);
        // Releasing the key takes back the caption, the mode and the enabled button together. With
        // no image path there is no job left for Randomize.
        expect(window, {false, false, "Randomize", false});

        // Both paths.
        h.krv_bin_edit_box->setText(window.temp.filePath("image.bin"));
        cancel_dialog(window, h.image_dialog_button);
        expect(window, normal);
        press_left_control(window);
        expect(window, test_mode);
        // A dialog closed while Left Control is held keeps the caption and the mode.
        cancel_dialog(window, h.image_dialog_button);
        // Here Import and Export are on although test mode had them off a moment ago: the dialog
        // rule looks at the two paths and not at the held key.
        expect(window, {true, true, "Test", true});
        release_left_control(window);
        expect(window, normal);

        // Image only: the buttons go off with the folder, and Left Control finds no folder.
        h.enemyset_bin_edit_box->clear();
        // No dialog is opened here: emptying the box switches the buttons off at once.
        expect(window, all_disabled);
        press_left_control(window);
        expect(window, all_disabled);
        cancel_dialog(window, h.folder_dialog_button);
        expect(window, all_disabled);
        // The press before this did not start test mode, so the release has nothing to undo and
        // must leave the buttons as they are.
        release_left_control(window);
        expect(window, all_disabled);

        // Folder filled, image emptied, after test mode: Randomize goes off.
        h.enemyset_bin_edit_box->setText(window.temp.path());
        h.krv_bin_edit_box->clear();
        press_left_control(window);
        release_left_control(window);
        // The release must judge by the paths as they are now. Going back to the state before test
        // mode would turn Randomize on without an image.
        expect(window, {false, false, "Randomize", false});
    }

    // The folder is filled so that Left Control would start test mode; unchanged buttons then show
    // that the key was told apart. The two events differ only in their native scan code, 105 and
    // 37. They are built by hand because the QTest key calls take no scan code.
    void right_control_is_not_test_mode() {
        Window window;
        window->handles().enemyset_bin_edit_box->setText(window.temp.path());
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, 0, 0);
        QVERIFY(!is_left_control(right));
        QApplication::sendEvent(window.window.get(), &right);
        expect(window, all_disabled);
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 37, 0, 0);
        QVERIFY(is_left_control(left));
    }

    void enter_runs_randomize_while_enabled() {
        Window window;
        const Widget_handles& h = window->handles();
        const std::string image = window.temp.filePath("missing.bin").toStdString();
        const std::string folder = window.temp.path().toStdString();

        // With both boxes empty Randomize is disabled, so Enter must start nothing, not even a job
        // that fails.
        QTest::keyClick(window.window.get(), Qt::Key_Return);
        QCOMPARE(error_boxes(window), 0);

        h.krv_bin_edit_box->setText(QString::fromStdString(image));
        h.enemyset_bin_edit_box->setText(QString::fromStdString(folder));
        cancel_dialog(window, h.image_dialog_button);
        std::string expected;
        // The job is called directly with the same paths to learn its message, so the test holds
        // no copy of the wording. If nothing is thrown, expected stays empty and the check below
        // fails.
        try {
            randomize_job(image, folder, Option_set{}, Job_settings{});
        } catch (const std::exception& error) {
            expected = error.what();
        }
        QVERIFY(!expected.empty());
        // Sent to the seed box and as Key_Enter, the keypad's key, where the press above was
        // Key_Return on the window: both keys count, also from inside a field.
        QTest::keyClick(h.seed_edit_box, Qt::Key_Enter);
        QCOMPARE(error_boxes(window), 1);
        QCOMPARE(box_text(*shown_windows(window->gui()).first()), QString::fromStdString(expected));
        QCOMPARE(shown_windows(window->gui()).first()->title(), QString("Error"));
    }

    // Enter is answered in the mode the window is in, and only afterwards does the Control
    // modifier on that same event switch to test mode.
    void enter_with_left_control_runs_the_earlier_mode_first() {
        Window window;
        const Widget_handles& h = window->handles();
        h.krv_bin_edit_box->setText(window.temp.filePath("missing.bin"));
        // Left Control goes down while the folder box is empty: nothing changes.
        press_left_control(window);
        // The folder is filled only now, with the key already down. The dialog rule does not ask
        // about the key, so the window is in normal mode while Left Control is held.
        h.enemyset_bin_edit_box->setText(window.temp.path());
        cancel_dialog(window, h.folder_dialog_button);
        expect(window, normal);
        // Enter with Left Control held: the randomize job (its image error), then test mode.
        // (keyClick with a modifier would press Control again first.)
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(window.window.get(), &enter);
        const auto boxes = shown_windows(window->gui());
        // A single box shows that one job ran. Its text names the image, which points to the
        // randomize job.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(box_text(*boxes.first()).contains("missing.bin"),
                 qPrintable(box_text(*boxes.first())));
        expect(window, test_mode);
    }

    // Escape closes the topmost child window only; with none open, the program.
    void escape_closes_the_topmost_window_data() {
        // The value is a word for the test to branch on, not a name it looks up: each branch opens
        // its windows and sets how many Escapes they take.
        QTest::addColumn<QString>("over");
        QTest::newRow("main window") << "";
        QTest::newRow("file dialog") << "Button5";
        QTest::newRow("about window") << "About";
        QTest::newRow("two message boxes") << "boxes";
    }
    void escape_closes_the_topmost_window() {
        QFETCH(QString, over);
        Window window;
        const Widget_handles& h = window->handles();
        int children = 0;
        if (over == "Button5") {
            h.krv_bin_edit_box->setText(window.temp.filePath("image.bin"));
            h.enemyset_bin_edit_box->setText(window.temp.path());
            // Turned off by hand so that the check after the loop can tell whether closing the
            // dialog by Escape applied the rule; otherwise the button would be on anyway.
            h.randomize_button->setEnabled(false);  // the dialog rule must turn it on again
            click(h.image_dialog_button);
            children = 1;
        } else if (over == "About") {
            QAction* about = h.menu_bar->actions().first();
            QTest::mouseClick(h.menu_bar, Qt::LeftButton, {},
                              h.menu_bar->actionGeometry(about).center());
            children = 1;
        } else if (over == "boxes") {
            h.krv_bin_edit_box->setText(window.temp.filePath("missing.bin"));
            h.enemyset_bin_edit_box->setText(window.temp.path());
            // The image is missing, so each click gives an error box. The second click also shows
            // that an open message box does not block the main window.
            click(h.import_button);
            click(h.import_button);
            children = 2;
        }
        QCOMPARE(shown_windows(window->gui()).size(), children);
        // Each turn must close exactly one window. With two boxes, one is left after the first
        // Escape and none after the second, with the main window visible throughout.
        for (; children > 0; --children) {
            const auto shown = shown_windows(window->gui());
            // Closing may delete the window, so it is held by a QPointer, which turns null then;
            // the check below takes either null or hidden as closed.
            const QPointer<Child_window> top = shown.last();
            QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
            settle();
            QVERIFY(window->isVisible());
            QVERIFY(top == nullptr || !top->isVisible());
            QCOMPARE(shown_windows(window->gui()).size(), children - 1);
        }
        // No overlay may stay behind once the last child window is closed.
        QVERIFY(window->gui().findChild<Overlay*>() == nullptr);
        if (over == "Button5") {
            // As if cancelled: the dialog rule ran.
            QVERIFY(h.randomize_button->isEnabled());
        }
        QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // After a job's stacked boxes are closed, by keys or the mouse in any order, the keyboard is
    // where it was when the job started: never on Randomize, so the next Space or Enter there
    // starts no second job.
    void keyboard_returns_after_a_jobs_boxes_data() {
        // The first column says where the job is started from: an object name, or a word for a
        // mouse click. The second lists the steps that close the boxes, separated by spaces.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("closing");
        QTest::newRow("check box, Enter; Escape then Enter") << "uncatchableCheckBox"
                                                             << "escape enter";
        QTest::newRow("check box, Enter; Escape twice") << "uncatchableCheckBox"
                                                        << "escape escape";
        QTest::newRow("seed box, Enter; Enter twice") << "seedEditBox"
                                                      << "enter enter";
        QTest::newRow("mouse on Randomize; Escape then Enter") << "click"
                                                               << "escape enter";
        QTest::newRow("mouse on Randomize; lower box by mouse first") << "click"
                                                                      << "lower upper";
        QTest::newRow("mouse on Import; Space then Escape") << "import"
                                                            << "space escape";
    }
    void keyboard_returns_after_a_jobs_boxes() {
        QFETCH(QString, start);
        QFETCH(QString, closing);
        Window window;
        const Widget_handles& h = window->handles();
        const QString image = window.temp.filePath("image.bin");
        const QString data = window.temp.filePath("data");
        QVERIFY(make_sample(window.temp.path()));
        // Needs the image and the data folder that make_sample has just made, since it runs the
        // randomize tool on them.
        QVERIFY(interrupt_a_job(image, data));
        window->set_paths(image, data);
        cancel_dialog(window, h.image_dialog_button);

        // For the mouse rows the keyboard belongs back in the image box, where it is put before
        // the click, and not on the button clicked.
        QWidget* before = h.krv_bin_edit_box;
        if (start == "click" || start == "import") {
            h.krv_bin_edit_box->setFocus(Qt::TabFocusReason);
            click(start == "click" ? h.randomize_button : h.import_button);
        } else {
            before = window->gui().findChild<QWidget*>(start);
            before->setFocus(Qt::TabFocusReason);
            // Enter is pressed on the check box or in the seed box itself and starts the job from
            // there, so that widget is where the keyboard has to return.
            QTest::keyClick(keyboard_target(window), Qt::Key_Return);
        }
        settle();
        const auto boxes = shown_windows(window->gui());
        // The put-back notice and the job's own box. Both must be open before the closing steps
        // start, or "lower" and "upper" would be the same box.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0]->title(), QString("Info"));
        for (const QString& step : closing.split(' ')) {
            if (step == "lower" || step == "upper") {
                // Read again for each step, because the step before has closed a box. After
                // "lower", the only box left is both first and last in the list.
                const auto shown = shown_windows(window->gui());
                Child_window* box = step == "lower" ? shown.first() : shown.last();
                click(box->findChild<QPushButton*>("messageBoxOkay"));
            } else {
                const auto key = step == "escape"  ? Qt::Key_Escape
                                 : step == "space" ? Qt::Key_Space
                                                   : Qt::Key_Return;
                // Sent to whatever has the keyboard, so the second key works only if closing the
                // first box passed the keyboard on to the other one.
                QTest::keyClick(keyboard_target(window), key);
            }
            settle();
            QVERIFY(window->isVisible());
        }
        settle();
        QVERIFY2(shown_windows(window->gui()).isEmpty(), qPrintable(last_box_text(window)));
        QVERIFY(QApplication::focusWidget() != h.randomize_button);
        QCOMPARE(QApplication::focusWidget(), before);
        // No second job from the keys that follow.
        const QByteArray after_job = file_bytes(image);
        QTest::keyClick(keyboard_target(window), Qt::Key_Space);
        settle();
        QVERIFY2(shown_windows(window->gui()).isEmpty(), qPrintable(last_box_text(window)));
        // Comparing the bytes also finds a job that changed the image without leaving a box open.
        QCOMPARE(file_bytes(image), after_job);
    }

    // Escape in the menu bar, reached by Alt, closes the menu only; a second Escape then closes
    // the program as usual.
    void escape_in_the_menu_closes_only_the_menu_data() {
        // How often Right is pressed after Alt: 0 stays on the first menu entry, 1 moves to the
        // second.
        QTest::addColumn<int>("rights");
        QTest::newRow("on About") << 0;
        QTest::newRow("on Reset options") << 1;
    }
    void escape_in_the_menu_closes_only_the_menu() {
        QFETCH(int, rights);
        Window window;
        const Widget_handles& h = window->handles();
        QTest::keyClick(keyboard_target(window), Qt::Key_Alt);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.menu_bar));
        for (int i = 0; i < rights; ++i) {
            QTest::keyClick(keyboard_target(window), Qt::Key_Right);
        }
        // An active entry shows that the menu bar is really in use, so the Escape that follows has
        // a menu to close.
        QVERIFY(h.menu_bar->activeAction() != nullptr);
        QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
        settle();
        QVERIFY(window->isVisible());
        QVERIFY(shown_windows(window->gui()).isEmpty());
        // If the bar kept the keyboard, the second Escape would go to the menu again and not to
        // the program.
        QVERIFY(QApplication::focusWidget() != h.menu_bar);
        QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    // Tab and Shift+Tab into a radio group land on its checked button, whichever that is, so
    // that Space there leaves the option as it was; the arrows still move the choice.
    void tab_lands_on_the_checked_option_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("choice");
        for (const char* entry : {"randomizer.txt", "randomizer1.txt", "randomizer2.txt"}) {
            QTest::addRow("%s models last", entry) << entry << "models" << int(Model_choice::chaos);
            QTest::addRow("%s moves first", entry)
                << entry << "moves" << int(Move_choice::unchecked);
            QTest::addRow("%s innate middle", entry)
                << entry << "innate" << int(Innate_choice::rank);
            QTest::addRow("%s safety off", entry) << entry << "safety" << int(Safety_choice::off);
        }
    }
    void tab_lands_on_the_checked_option() {
        QFETCH(QString, entry);
        QFETCH(QString, field);
        QFETCH(int, choice);
        Window window(entry.toStdString());
        const Widget_handles& h = window->handles();
        QRadioButton* chosen = choice_button(h, field.toStdString(), std::size_t(choice));
        // On its mark: a click beside a short caption misses the button.
        QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(8, chosen->height() / 2));
        QVERIFY(chosen->isChecked());
        const Option_set before = read_options(h);
        const QList<QRadioButton*> group = chosen->parentWidget()->findChildren<QRadioButton*>();
        const auto in_group = [&group] {
            return group.contains(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
        };
        // From the image box round the window, and back again, the group is entered once.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            h.krv_bin_edit_box->setFocus(Qt::OtherFocusReason);
            int entered = 0;
            for (int step = 0;
                 step < 60 && (step == 0 || QApplication::focusWidget() != h.krv_bin_edit_box);
                 ++step) {
                const bool was_in = in_group();
                QTest::keyClick(keyboard_target(window), key);
                if (in_group() && !was_in) {
                    ++entered;
                    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chosen));
                }
            }
            QCOMPARE(entered, 1);
        }
        chosen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chosen, Qt::Key_Space);
        QVERIFY(chosen->isChecked());
        QCOMPARE(read_options(h), before);
        // An arrow moves the choice, and Tab then comes back to the new one.
        QTest::keyClick(chosen, group.indexOf(chosen) == 0 ? Qt::Key_Down : Qt::Key_Up);
        auto* moved = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        QVERIFY(moved != nullptr && moved != chosen && moved->isChecked());
        QTest::keyClick(moved, Qt::Key_Tab);
        QTest::keyClick(keyboard_target(window), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(moved));
    }

    void multiplier_switch() {
        Window window;
        const Widget_handles& h = window->handles();
        QVERIFY(!h.multiplier_spin_button->isEnabled());
        click(h.multiplier_check_box);
        QVERIFY(h.multiplier_check_box->isChecked());
        QVERIFY(h.multiplier_spin_button->isEnabled());
        QVERIFY(h.multiplier_edit_box->isEnabled());
        QCOMPARE(h.multiplier_edit_box->text(), QString("1"));
        QCOMPARE(h.multiplier_spin_button->value(), 1.0);

        // The box shows whole numbers and cuts off the fraction: 2.9 is shown as "2", not rounded
        // to 3, while the spin button keeps 2.9.
        h.multiplier_spin_button->setValue(2.9);
        QCOMPARE(h.multiplier_edit_box->text(), QString("2"));
        // Unchecked: greyed out, last value kept.
        click(h.multiplier_check_box);
        QVERIFY(!h.multiplier_spin_button->isEnabled());
        QVERIFY(!h.multiplier_edit_box->isEnabled());
        QCOMPARE(h.multiplier_edit_box->text(), QString("2"));
        QCOMPARE(h.multiplier_spin_button->value(), 2.9);
        // Checked again: back to 1 whatever was shown.
        click(h.multiplier_check_box);
        // Both are reset, the shown text from "2" and the value behind it from 2.9, so the two
        // cannot drift apart.
        QCOMPARE(h.multiplier_edit_box->text(), QString("1"));
        QCOMPARE(h.multiplier_spin_button->value(), 1.0);
    }
};

QTEST_MAIN(Window_keys_test)
#include "test_window_keys.moc"
