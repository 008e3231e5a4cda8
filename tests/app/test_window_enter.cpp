// Enter starts a job only from the main window itself, and the keyboard stays inside an open
// dialog: real key presses over a sample image that a wrongly started job would change.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

#include "app_test_support.h"

using namespace app_test;

namespace {
// A window over a sample image and its exported data, both boxes filled.
struct Sample_window {
    Sample_window() {
        if (!make_sample(window.temp.path())) {
            qFatal("no sample image");
        }
        window->set_paths(image, window.temp.filePath("data"));
        untouched = file_bytes(image);
    }
    bool image_untouched() const { return file_bytes(image) == untouched; }

    Window window;
    const QString image = window.temp.filePath("image.bin");
    QByteArray untouched;
};

void press_enter(Window& window) {
    QTest::keyClick(keyboard_target(window), Qt::Key_Return);
    settle();
}

QStringList box_titles(Window& window) {
    QStringList titles;
    for (Child_window* box : shown_windows(window->gui())) {
        titles << box->title();
    }
    return titles;
}
}  // namespace

class Window_enter_test : public QObject {
    Q_OBJECT
  private slots:
    void enter_on_a_message_box_dismisses_it() {
        Sample_window sample;
        Window& window = sample.window;
        click(window->handles().export_button);
        QCOMPARE(box_titles(window), QStringList{"Info"});
        // Okay has the keyboard; Enter there, or anywhere else in the window, dismisses the box.
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("messageBoxOkay"));
        press_enter(window);
        QVERIFY(shown_windows(window->gui()).isEmpty());
        click(window->handles().export_button);
        window->handles().seed_edit_box->setFocus();
        press_enter(window);
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QVERIFY(sample.image_untouched());
    }

    void enter_in_a_file_dialog_confirms_it() {
        Sample_window sample;
        Window& window = sample.window;
        const Widget_handles& h = window->handles();
        h.krv_bin_edit_box->clear();
        QVERIFY(QFile::copy(sample.image, window.temp.filePath("other.bin")));
        // Browse with the keyboard: Tab to the button, Space opens the dialog.
        h.krv_bin_edit_box->setFocus();
        QTest::keyClick(keyboard_target(window), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.image_dialog_button));
        QTest::keyClick(keyboard_target(window), Qt::Key_Space);
        QCOMPARE(box_titles(window), QStringList{"Open KRV bin"});
        // The name box has the keyboard; the dialog opened in the last folder used.
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("fileNameEdit"));
        auto* dialog = window->gui().findChild<QFileDialog*>();
        QCOMPARE(dialog->directory().absolutePath(),
                 QDir(window.temp.filePath("data")).absolutePath());
        QTest::keyClicks(keyboard_target(window), window.temp.filePath("other.bin"));
        press_enter(window);
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QCOMPARE(h.krv_bin_edit_box->text(), window.temp.filePath("other.bin"));
        QVERIFY(h.randomize_button->isEnabled());
        QCOMPARE(file_bytes(window.temp.filePath("other.bin")), sample.untouched);
        QVERIFY(sample.image_untouched());
        // The keyboard is back on the button that opened the dialog. (The name box's completion
        // popup took the activation away, which the offscreen platform does not give back.)
        QApplication::setActiveWindow(window.window.get());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.image_dialog_button));
    }

    void enter_on_a_focused_button_presses_it() {
        Sample_window sample;
        Window& window = sample.window;
        const Widget_handles& h = window->handles();
        // Tab to Export, then Enter: the export job, never Randomize.
        h.export_button->setFocus(Qt::TabFocusReason);
        press_enter(window);
        QCOMPARE(box_titles(window), QStringList{"Info"});
        QCOMPARE(message_box_text(*shown_windows(window->gui()).first()),
                 QString("The file has been exported Successfully"));
        press_enter(window);
        QVERIFY(sample.image_untouched());
        // Enter on Browse opens its dialog.
        h.folder_dialog_button->setFocus(Qt::TabFocusReason);
        press_enter(window);
        QCOMPARE(box_titles(window), QStringList{"Select DATAFILE Folder"});
        QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
        settle();
        QVERIFY(sample.image_untouched());
    }

    void alt_then_enter_opens_the_menu() {
        Sample_window sample;
        Window& window = sample.window;
        QTest::keyClick(keyboard_target(window), Qt::Key_Alt);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->handles().menu_bar));
        press_enter(window);
        QCOMPARE(box_titles(window), QStringList{"About Me"});
        // Enter inside About does nothing either.
        press_enter(window);
        QCOMPARE(box_titles(window), QStringList{"About Me"});
        QVERIFY(sample.image_untouched());
    }

    // Keys alone, from the start of each layout to a randomized image: the paths typed, Export
    // and Randomize reached by Tab and pressed, each box dismissed by Enter.
    void keyboard_only_from_start_to_a_randomized_image_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("usual") << "randomizer.txt";
        QTest::newRow("sidebar") << "randomizer1.txt";
        QTest::newRow("header") << "randomizer2.txt";
    }
    void keyboard_only_from_start_to_a_randomized_image() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        const QString image = window.temp.filePath("image.bin");
        const QString data = window.temp.filePath("data");
        QVERIFY(QDir().mkpath(data));
        QCOMPARE(run_tool("krv-sample", {image}), 0);
        const QByteArray untouched = file_bytes(image);
        const auto tab_to = [&](const char* name) {
            for (int step = 0; step < 60; ++step) {
                if (QApplication::focusWidget()->objectName() == name) {
                    return true;
                }
                QTest::keyClick(keyboard_target(window), Qt::Key_Tab);
            }
            return false;
        };

        QCOMPARE(QApplication::focusWidget()->objectName(), QString("EditBox1"));
        QTest::keyClicks(keyboard_target(window), image);
        QVERIFY(tab_to("EditBox2"));
        QTest::keyClicks(keyboard_target(window), data);
        QVERIFY(tab_to("Button1"));
        QTest::keyClick(keyboard_target(window), Qt::Key_Space);
        QCOMPARE(box_titles(window), QStringList{"Info"});
        press_enter(window);
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("Button1"));
        QVERIFY(QFile::exists(data + "/ENEMYSET.BIN"));

        QVERIFY(tab_to("Button4"));
        QTest::keyClick(keyboard_target(window), Qt::Key_Space);
        QCOMPARE(box_titles(window), QStringList{"Info"});
        QVERIFY2(last_box_text(window).startsWith("Randomizing has been done Successfully"),
                 qPrintable(last_box_text(window)));
        press_enter(window);
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QVERIFY(file_bytes(image) != untouched);
    }

    // The same key in the main window does run the job: the checks above would see it.
    void enter_in_the_main_window_randomizes() {
        Sample_window sample;
        Window& window = sample.window;
        window->handles().seed_edit_box->setFocus();
        QTest::keyClicks(window->handles().seed_edit_box, "77");
        press_enter(window);
        QCOMPARE(box_titles(window), QStringList{"Info"});
        QVERIFY(!sample.image_untouched());
    }

    // Typed digits are shown and are what the job uses, even with Enter pressed in the field.
    void a_typed_multiplier_is_what_the_job_uses() {
        Sample_window sample;
        Window& window = sample.window;
        const Widget_handles& h = window->handles();
        QTest::mouseClick(h.multiplier_check_box, Qt::LeftButton, {},
                          QPoint(8, h.multiplier_check_box->height() / 2));
        QTest::mouseClick(h.multiplier_edit_box, Qt::LeftButton);
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_End);
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_Backspace);
        QTest::keyClicks(h.multiplier_edit_box, "4x9");  // letters are not taken
        QCOMPARE(h.multiplier_edit_box->text(), QString("49"));
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_Up);  // the arrows' step, from 49
        QCOMPARE(h.multiplier_edit_box->text(), QString("50"));
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_Backspace);
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_Backspace);
        QTest::keyClicks(h.multiplier_edit_box, "7");
        press_enter(window);
        QCOMPARE(box_titles(window), QStringList{"Info"});
        QCOMPARE(h.multiplier_edit_box->text(), QString("7"));
        const QString log =
            QString::fromUtf8(file_bytes(window.temp.filePath("krv_randomizer.log")));
        QVERIFY2(log.contains("Other-Options: Exp / Bits Multiplier (7)\n"), qPrintable(log));
    }

    void tab_stays_in_an_open_dialog_data() {
        QTest::addColumn<QString>("opened");
        QTest::newRow("file dialog") << "dialog";
        QTest::newRow("about") << "about";
    }
    void tab_stays_in_an_open_dialog() {
        QFETCH(QString, opened);
        Window window;
        const Widget_handles& h = window->handles();
        // A message box below the dialog is out of reach too.
        show_message_box(window->gui(), Box_kind::info, "below");
        if (opened == "dialog") {
            click(h.image_dialog_button);
        } else {
            window->open_about();
        }
        Child_window* top = topmost_child_window(window->gui());
        QVERIFY(top != nullptr && !is_message_box(*top));
        for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int step = 0; step < 30; ++step) {
                QTest::keyClick(keyboard_target(window), key);
                QWidget* focus = QApplication::focusWidget();
                QVERIFY2(focus == top || top->isAncestorOf(focus),
                         qPrintable(focus ? focus->objectName() : "none"));
            }
        }
        // Space on whatever has the keyboard never opens a second dialog.
        QTest::keyClick(keyboard_target(window), Qt::Key_Space);
        QCOMPARE(window->gui().findChildren<QFileDialog*>().size(), opened == "dialog" ? 1 : 0);
    }
};

QTEST_MAIN(Window_enter_test)
#include "test_window_enter.moc"
