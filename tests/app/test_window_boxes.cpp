// Message boxes, the darkened overlay, the path dialogs and the About window.
#include <unistd.h>
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include "app/overlay.h"
#include "app_test_support.h"
#include "jobs/jobs.h"

using namespace app_test;

namespace {
// Leaves both path boxes filled and no dialog open. The image dialog is opened and cancelled after
// the texts are set, so the window has also been through a closed dialog by the time a test goes
// on, with the texts still in place.
void fill_paths(Window& window, const QString& image, const QString& folder) {
    const Widget_handles& h = window->handles();
    h.krv_bin_edit_box->setText(image);
    h.enemyset_bin_edit_box->setText(folder);
    click(h.image_dialog_button);
    // The click has returned with the dialog open as a child of gui, so the test can drive it in
    // line; a dialog with an event loop of its own would hold the test at the click.
    auto* dialog = window->gui().findChild<QFileDialog*>();
    click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    // Deletes the closed dialog now, so a later findChild for a QFileDialog cannot return this old
    // one.
    settle();
}

// A click at the centre of widget, delivered to the window as the platform would.
void click_window_at(Window& window, QWidget* widget) {
    // The point is in window coordinates because the click goes to the window's handle, and Qt
    // then picks the widget on top there. A click sent straight to widget would bypass an overlay
    // lying over it.
    const QPoint at = widget->mapTo(window.window.get(), widget->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    settle();
}

// A failed QVERIFY in here returns from this helper only; the test is marked as failed, but its
// caller runs on.
void open_about(Window& window) {
    QMenuBar* bar = window->handles().menu_bar;
    QAction* about = nullptr;
    for (QAction* action : bar->actions()) {
        // The '&' that marks a menu's shortcut letter is part of the text. text() returns a copy,
        // so removing it leaves the action as it was.
        if (action->text().remove('&') == "About") {
            about = action;
        }
    }
    QVERIFY(about != nullptr);
    // An entry of the bar has no widget of its own to click, so the bar is clicked at the middle
    // of the entry's rectangle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(about).center());
}
}  // namespace

class Window_boxes_test : public QObject {
    Q_OBJECT
  private slots:
    void error_boxes_stack() {
        Window window;
        const QString image = window.temp.filePath("missing.bin");
        fill_paths(window, image, window.temp.path());
        std::string expected;
        try {
            // The job is called directly on the missing image to learn its message, so the test
            // compares the box with the job's own words instead of repeating them.
            import_job(image.toStdString(), window.temp.path().toStdString());
        } catch (const std::runtime_error& error) {
            expected = error.what();
        }
        QVERIFY(!expected.empty());

        // The main window stays usable while a box is shown.
        click(window->handles().import_button);
        // This second click reaches the button only if the first box neither blocks nor covers the
        // main window; two boxes with the same text are then expected.
        click(window->handles().import_button);
        auto boxes = shown_windows(window->gui());
        QCOMPARE(boxes.size(), 2);
        for (Child_window* box : boxes) {
            QCOMPARE(box->title(), QString("Error"));
            QCOMPARE(box_text(*box), QString::fromStdString(expected));
        }
        QVERIFY(window->gui().findChild<Overlay*>() == nullptr);

        // Okay removes only its own box.
        click(boxes.last()->findChild<QPushButton*>("messageBoxOkay"));
        settle();
        // Comparing the list itself, not just its size, proves that the box left over is the first
        // one and not a new one.
        QCOMPARE(shown_windows(window->gui()), QList<Child_window*>{boxes.first()});
        click(boxes.first()->findChild<QPushButton*>("messageBoxOkay"));
        settle();
        QVERIFY(shown_windows(window->gui()).isEmpty());
    }

    // A job that lacks its data files or cannot write the image says what to do, on a line of
    // its own after the message; other errors stand alone.
    void errors_say_what_to_do_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        // Randomize names the outputs that need no folder and leave the image alone; import
        // has none to offer.
        QTest::newRow("randomize, no data files")
            << "no data"
            << "Button4"
            << "Export the data files from the clean image first, or choose New image or Patch, "
               "which need no folder.";
        QTest::newRow("import, no data files")
            << "no data"
            << "Button2"
            << "Export the data files from the clean image first.";
        QTest::newRow("randomize, read-only image")
            << "read-only"
            << "Button4"
            << "The image is read-only; make it writable, or choose New image or Patch.";
        QTest::newRow("import, read-only image") << "read-only"
                                                 << "Button2"
                                                 << "The image is read-only; make it writable.";
        QTest::newRow("import, missing image") << "no image"
                                               << "Button2"
                                               << "";
    }
    void errors_say_what_to_do() {
        QFETCH(QString, fault);
        QFETCH(QString, button);
        QFETCH(QString, hint);
        Window window;
        QVERIFY(make_sample(window.temp.path()));
        QString image = window.temp.filePath("image.bin");
        QString folder = window.temp.filePath("data");
        if (fault == "no data") {
            folder = window.temp.filePath("empty");
            QVERIFY(QDir().mkpath(folder));
        } else if (fault == "no image") {
            image = window.temp.filePath("data/missing.bin");
        } else {
            if (geteuid() == 0) {
                QSKIP("root writes read-only files");
            }
            QVERIFY(QFile::setPermissions(image, QFile::ReadOwner | QFile::ReadGroup));
        }
        std::string message;
        try {
            if (button == "Button4") {
                randomize_job(image.toStdString(), folder.toStdString(), Option_set{},
                              Job_settings{});
            } else {
                import_job(image.toStdString(), folder.toStdString());
            }
        } catch (const std::exception& error) {
            message = error.what();
        }
        QVERIFY(!message.empty());
        fill_paths(window, image, folder);
        click(window->gui().findChild<QPushButton*>(button));
        const QString expected =
            QString::fromStdString(message) + (hint.isEmpty() ? QString() : "\n" + hint);
        QCOMPARE(last_box_text(window), expected);
        QCOMPARE(message_box_kind(*shown_windows(window->gui()).last()), Box_kind::error);
    }

    // Both rows must end in the same state; they differ only in how the folder dialog is closed.
    void dialog_dismissal_data() {
        QTest::addColumn<bool>("outside");
        QTest::newRow("click outside") << true;
        QTest::newRow("close button") << false;
    }
    void dialog_dismissal() {
        QFETCH(bool, outside);
        Window window;
        const Widget_handles& h = window->handles();
        fill_paths(window, window.temp.filePath("image.bin"), window.temp.path());
        // Shows that the button was on with both paths set, so that finding it off below is due to
        // the cleared box.
        QVERIFY(h.export_button->isEnabled());
        // Emptied by hand: the buttons follow every change of a path box.
        h.krv_bin_edit_box->clear();
        QVERIFY(!h.export_button->isEnabled());

        click(h.folder_dialog_button);
        QCOMPARE(shown_windows(window->gui()).size(), 1);
        Child_window* dialog = shown_windows(window->gui()).first();
        QCOMPARE(dialog->title(), QString("Select DATAFILE Folder"));
        QCOMPARE(dialog->content().size(), QSize(640, 440));
        // Centred in the window.
        QVERIFY(qAbs(2 * dialog->x() + dialog->width() - window->gui().width()) <= 1);
        QVERIFY(qAbs(2 * dialog->y() + dialog->height() - window->gui().height()) <= 1);
        QVERIFY(window->gui().findChild<Overlay*>() != nullptr);

        if (outside) {
            // The click aimed at the menu bar, beside the dialog, lands on the overlay.
            QVERIFY(!dialog->geometry().contains(h.menu_bar->geometry().center()));
            click_window_at(window, h.menu_bar);
        } else {
            click(dialog->findChild<QToolButton*>("childWindowCloseButton"));
            settle();
        }
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QVERIFY(window->gui().findChild<Overlay*>() == nullptr);
        // Closing the dialog works out the buttons anew or leaves them; either way the image box
        // is empty, so Export must stay off. The folder box must keep its text, as nothing was
        // chosen.
        QVERIFY(!h.export_button->isEnabled());
        QCOMPARE(h.enemyset_bin_edit_box->text(), window.temp.path());
    }

    // A question box over an overlay: Yes is the only yes; No, Escape, Enter on No (which has
    // the keyboard), the close button and a click beside it all say no. The answer comes once,
    // when the box has gone and the keyboard is back where it was.
    void question_box_answers_once_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << "yes" << true;
        QTest::newRow("Enter on Yes") << "enter on yes" << true;
        QTest::newRow("No") << "no" << false;
        QTest::newRow("Enter") << "enter" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("click outside") << "outside" << false;
    }
    void question_box_answers_once() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        Window window;
        QLineEdit* before = window->handles().seed_edit_box;
        before->setFocus(Qt::OtherFocusReason);
        QList<bool> answers;
        bool gone_first = false;
        Child_window& box =
            show_question_box(window->gui(), "Replace the file?", "Is it so?", [&](bool answer) {
                answers << answer;
                gone_first =
                    shown_windows(window->gui()).isEmpty() && QApplication::focusWidget() == before;
            });
        QCOMPARE(box.title(), QString("Replace the file?"));
        QVERIFY(window->gui().findChild<Overlay*>() != nullptr);
        QVERIFY(!before->isEnabled());  // behind the overlay, out of the keyboard's reach
        auto* yes_button = box.findChild<QPushButton*>("questionBoxYes");
        auto* no_button = box.findChild<QPushButton*>("questionBoxNo");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(no_button));
        if (how == "yes") {
            click(yes_button);
        } else if (how == "enter on yes") {
            QTest::keyClick(no_button, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(yes_button));
            QTest::keyClick(yes_button, Qt::Key_Return);
        } else if (how == "no") {
            click(no_button);
        } else if (how == "enter") {
            QTest::keyClick(keyboard_target(window), Qt::Key_Return);
        } else if (how == "escape") {
            QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
        } else if (how == "close") {
            click(box.findChild<QToolButton*>("childWindowCloseButton"));
        } else {
            click_window_at(window, window->handles().menu_bar);
        }
        settle();
        settle();
        QCOMPARE(answers, QList<bool>{yes});
        QVERIFY(gone_first);
        QVERIFY(window->gui().findChild<Overlay*>() == nullptr);
        QVERIFY(before->isEnabled());
    }

    // A box's text is selected with the mouse or the keyboard and copied as it was given, with
    // nothing of how it is broken into lines; with nothing selected Ctrl+C takes all of it.
    void a_box_text_copies_as_given() {
        Window window;
        const QString text =
            "Cannot open the file: /home/player/Games/PlayStation/Korvane Collection/Korvane "
            "(USA) (Rev 1)/Disc images/raw/korvane-track-01-mode2-2352-bytes-per-sector.bin";
        Child_window& box = show_message_box(window->gui(), Box_kind::error, text);
        auto* label = box.findChild<QLabel*>("messageBoxText");
        QVERIFY(label != nullptr);
        QVERIFY(label->text() != text);  // shown with break opportunities after the separators
        QClipboard& clipboard = *QGuiApplication::clipboard();
        clipboard.clear();
        // The Okay button keeps the keyboard until the text is clicked.
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(box.findChild<QPushButton*>("messageBoxOkay")));
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(label));
        QTest::keySequence(label, QKeySequence::Copy);
        QCOMPARE(clipboard.text(), text);
        // A part selected with the keyboard: from the start, word by word.
        clipboard.clear();
        QTest::keyClick(label, Qt::Key_Home);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(label, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
        }
        QVERIFY(label->hasSelectedText());
        QTest::keySequence(label, QKeySequence::Copy);
        QVERIFY(text.startsWith(clipboard.text()) && !clipboard.text().isEmpty());
        QVERIFY(clipboard.text().size() < text.size());
        // The context menu's entries do the same.
        QStringList entries;
        for (QAction* action : label->actions()) {
            entries << action->text();
        }
        QCOMPARE(entries, QStringList({"Copy", "Select all"}));
        clipboard.clear();
        label->actions().at(1)->trigger();
        label->actions().at(0)->trigger();
        QCOMPARE(clipboard.text(), text);
        QCOMPARE(message_box_text(box), text);
    }

    void folder_dialog_writes_the_folder() {
        Window window;
        QVERIFY(QDir(window.temp.path()).mkdir("data"));
        click(window->handles().folder_dialog_button);
        auto* dialog = window->gui().findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->fileMode() == QFileDialog::Directory);
        // The name typed below is relative, so the dialog must first stand in the folder that
        // holds "data".
        dialog->setDirectory(window.temp.path());
        // The name box has the keyboard.
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("fileNameEdit"));
        // Typing goes to whatever widget has the focus, so the test also fails if the dialog opens
        // without it in the name box.
        QTest::keyClicks(QApplication::focusWidget(), "data");
        QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        QVERIFY(open != nullptr);
        QCOMPARE(open->text(), QString("Open"));
        click(open);
        settle();
        QCOMPARE(window->handles().enemyset_bin_edit_box->text(), window.temp.filePath("data"));
        QVERIFY(shown_windows(window->gui()).isEmpty());
        // Image box still empty: the dialog rule keeps every action off.
        QVERIFY(!window->handles().randomize_button->isEnabled());
    }

    // The from and to columns give a text to replace in About.txt; an empty from keeps the real
    // pack. An empty version means that the label must not be there.
    void about_shows_the_version_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("version");
        QTest::newRow("pack as built") << QByteArray() << QByteArray() << "0.8.4";
        // The layout's own text is changed, yet the same version is expected, so the number must
        // come from the program and not from the layout.
        QTest::newRow("layout with another text")
            << QByteArray("<string>@PROJECT_VERSION@</string>")
            << QByteArray("<string>9.9.9</string>") << "0.8.4";
        // Renaming the label hides it from a search by name; the window must still open without
        // it.
        QTest::newRow("layout without the label")
            << QByteArray(R"(name="numeric_version")") << QByteArray(R"(name="other")") << "";
    }
    void about_shows_the_version() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, version);
        Window window;
        // Declared outside the if, because the changed pack lies in this folder and must last
        // until both rounds are over.
        QTemporaryDir dir;
        if (!from.isEmpty()) {
            QByteArray about = source_entry("About.txt");
            // If the text were absent, replace would change nothing and the row would test the
            // unchanged layout unnoticed.
            QVERIFY(about.contains(from));
            // Must follow the construction of Window, whose constructor selects the real pack
            // again.
            use_pack(make_pack(dir, {{"About.txt", about.replace(from, to)}}));
        }
        // The second round shows that the window can be opened again after it was dismissed, with
        // the same title, size and version.
        for (int round = 0; round < 2; ++round) {
            open_about(window);
            const auto shown = shown_windows(window->gui());
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first()->title(), QString("About Me"));
            QCOMPARE(shown.first()->content().size(), QSize(630, 420));
            auto* label = shown.first()->findChild<QLabel*>("numeric_version");
            QCOMPARE(label != nullptr, !version.isEmpty());
            if (label != nullptr) {
                QCOMPARE(label->text(), version);
            }
            // The body text is checked for the unchanged pack only.
            if (from.isEmpty()) {
                // It tells how to share a game and which images it takes.
                const QString body = shown.first()->findChild<QLabel*>("bodyLabel")->text();
                for (const char* words :
                     {"settings code", "Copy", "Apply", ".cue", ".bin", ".img", ".ccd", ".chd"}) {
                    QVERIFY2(body.contains(words), words);
                }
                // All of it in sight.
                auto* text = shown.first()->findChild<QLabel*>("bodyLabel");
                // heightForWidth is the height the wrapped text needs at the label's present
                // width; if it were greater than the label's height, the last lines would be cut
                // off.
                QVERIFY(text->heightForWidth(text->width()) <= text->height());
            }
            // A click outside closes it; a new click builds a fresh one.
            click_window_at(window, window->handles().randomize_button);
            QVERIFY(shown_windows(window->gui()).isEmpty());
            QVERIFY(window->gui().findChild<Overlay*>() == nullptr);
        }
    }
};

QTEST_MAIN(Window_boxes_test)
#include "test_window_boxes.moc"
