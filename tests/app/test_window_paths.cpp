// The path boxes: typed, pasted, dropped or given on the command line they act as a chosen
// path does; they come back after a restart; the dialogs open where the paths are.
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QUrl>
#include <QtTest>

#include "app/layout_choice.h"
#include "app/path_arguments.h"
#include "app_test_support.h"

using namespace app_test;

namespace {
// Not the negation of all_disabled: if only some of the three buttons are on, both helpers return
// false. A test that wants the buttons to switch together therefore has to ask for the one it
// means, or for either of the two.
bool all_enabled(Window& window) {
    const Widget_handles& h = window->handles();
    return h.randomize_button->isEnabled() && h.import_button->isEnabled() &&
           h.export_button->isEnabled();
}

bool all_disabled(Window& window) {
    const Widget_handles& h = window->handles();
    return !h.randomize_button->isEnabled() && !h.import_button->isEnabled() &&
           !h.export_button->isEnabled();
}

// A drag of the local paths entering the window and dropped at the centre of target.
void drop(Window& window, QWidget& target, const QStringList& paths) {
    // The mime data lives on this stack frame and the events hold only a pointer to it. That works
    // because sendEvent delivers each event before it returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data.setUrls(urls);
    // Both events are sent to the top-level window and not to target, so the centre of target has
    // to be translated into window coordinates. Only the position says what the drag is over.
    const QPoint at = target.mapTo(window.window.get(), target.rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.window.get(), &enter);
    // A failed check here leaves only this helper: the failure is recorded and the drop is not
    // sent, but the calling test goes on with its next line.
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.window.get(), &dropped);
}
}  // namespace

// Qt Test runs the private slots. A slot ending in _data fills a table, and the slot of the same
// name without the ending runs once for each row. Tests that open a Window make their own, so
// typed text does not leak between rows; the ones about remembered paths hand a settings folder to
// two windows in turn.
class Window_paths_test : public QObject {
    Q_OBJECT
  private slots:
    void typed_pasted_or_dropped_paths_act_as_chosen_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("dropped on the window") << "dropped";
    }
    void typed_pasted_or_dropped_paths_act_as_chosen() {
        QFETCH(QString, how);
        Window window;
        const Widget_handles& h = window->handles();
        const QString image = window.temp.filePath("image.bin");
        // Creates an empty file and closes it at the end of the statement. The path then exists on
        // disk, and the buttons must come on for it although it holds no data.
        QFile(image).open(QIODevice::WriteOnly);
        const QString folder = window.temp.path();
        QVERIFY(all_disabled(window));
        if (how == "typed") {
            QTest::keyClicks(h.krv_bin_edit_box, image);
            // One path is not enough: with the image typed and the folder box still empty, all
            // three buttons must stay off.
            QVERIFY(all_disabled(window));
            QTest::keyClicks(h.enemyset_bin_edit_box, folder);
        } else if (how == "pasted") {
            for (auto [box, path] :
                 {std::pair{h.krv_bin_edit_box, image}, {h.enemyset_bin_edit_box, folder}}) {
                // Going through the clipboard and Ctrl+V uses the paste handling of the edit box
                // itself, which setting the text directly would bypass.
                QApplication::clipboard()->setText(path);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            }
        } else {
            // One drop with both: the file goes to the image box, the folder to the other.
            drop(window, *window->gui().findChild<QRadioButton*>("RadioButton7"), {folder, image});
        }
        // In the dropped row the folder came first in the list and the target was a radio button.
        // The texts can only be right if the paths are sorted by kind, not by their order or by
        // the widget under the pointer.
        QCOMPARE(h.krv_bin_edit_box->text(), image);
        QCOMPARE(h.enemyset_bin_edit_box->text(), folder);
        QVERIFY(all_enabled(window));
        QCOMPARE(h.randomize_button->text(), QString("Randomize"));
        // Emptied again, by keys: the buttons follow.
        h.krv_bin_edit_box->setFocus();
        // The cursor must stand behind the last character, because the loop sends exactly as many
        // backspaces as the path has characters. From any other position some of the text would
        // remain.
        QTest::keyClick(h.krv_bin_edit_box, Qt::Key_End);
        for (int i = 0; i < image.size(); ++i) {
            QTest::keyClick(h.krv_bin_edit_box, Qt::Key_Backspace);
        }
        QVERIFY(h.krv_bin_edit_box->text().isEmpty());
        QVERIFY(all_disabled(window));
    }

    // Pasted text that is a path once blanks, line ends, quotes or a file URL are taken off is
    // that path: for the job, in the box once the player leaves it, and at the next start.
    void pasted_paths_are_cleaned_data() {
        // In a form, %1 stands for the plain path and the word url for the encoded file URL. The
        // test puts the real values in.
        QTest::addColumn<QString>("form");
        QTest::newRow("blanks and a line end") << "  %1 \n";
        QTest::newRow("double quotes, Windows line end") << "\"%1\"\r\n";
        QTest::newRow("single quotes") << "'%1'";
        QTest::newRow("file URL") << "url";
        QTest::newRow("quoted file URL with blanks") << " \t\"url\" \n";
    }
    void pasted_paths_are_cleaned() {
        QFETCH(QString, form);
        const QTemporaryDir settings;
        const QTemporaryDir files;
        // The blank in the folder name matters twice: it must survive when the outer blanks are
        // stripped, and it makes the URL differ from the path, as my%20games against my games.
        const QString folder = files.filePath("my games");
        QVERIFY(QDir().mkpath(folder) && make_sample(folder));
        const QString image = folder + "/image.bin";
        const QString url = QUrl::fromLocalFile(image).toString(QUrl::FullyEncoded);
        QVERIFY(url.contains("%20"));
        QString pasted = form.contains("%1") ? form.arg(image) : form;
        pasted.replace("url", url);
        {
            Window window("randomizer.txt", settings.path());
            const Widget_handles& h = window->handles();
            QApplication::clipboard()->setText(pasted);
            h.krv_bin_edit_box->setFocus();
            QTest::keyClick(h.krv_bin_edit_box, Qt::Key_V, Qt::ControlModifier);
            // Pasting alone changes nothing: while the player is still in the box it shows the raw
            // text, quotes and line end included.
            QCOMPARE(h.krv_bin_edit_box->text(), pasted);
            QApplication::clipboard()->setText("\"" + folder + "/data\"\n");
            h.enemyset_bin_edit_box->setFocus();
            QTest::keyClick(h.enemyset_bin_edit_box, Qt::Key_V, Qt::ControlModifier);
            // The folder was pasted in quotes with a line end too, so the buttons come on only if
            // both texts are judged by their cleaned form.
            QVERIFY(all_enabled(window));
            click(h.export_button);
            // The export really runs on the pasted paths. This message is the proof that the job
            // was given usable ones.
            QCOMPARE(last_box_text(window), QString("The file has been exported Successfully"));
            QCOMPARE(shown_windows(window->gui()).last()->title(), QString("Info"));
            // Return answers the Info box, so that the test can go on with the edit boxes of the
            // main window.
            QTest::keyClick(keyboard_target(window), Qt::Key_Return);
            settle();
            // Leaving a box shows its path cleaned.
            h.krv_bin_edit_box->setFocus();
            QTest::keyClick(h.krv_bin_edit_box, Qt::Key_Tab);
            QCOMPARE(h.krv_bin_edit_box->text(), image);
        }
        // The first window is gone by now, destroyed at the end of its block. This one shares only
        // the settings folder with it, so the cleaned paths must have come from there.
        Window window("randomizer.txt", settings.path());
        QCOMPARE(window->handles().krv_bin_edit_box->text(), image);
        QCOMPARE(window->handles().enemyset_bin_edit_box->text(), folder + "/data");
    }

    // Blanks alone are no path: the buttons stay off.
    void blanks_are_no_path() {
        Window window;
        const Widget_handles& h = window->handles();
        QTest::keyClicks(h.krv_bin_edit_box, "   ");
        // Blanks around an empty pair of quotes: once the blanks and then the quotes are taken
        // off, nothing is left.
        QTest::keyClicks(h.enemyset_bin_edit_box, " \"\" ");
        QVERIFY(all_disabled(window));
    }

    // The image box, its caption and its tool tip name every form of image the jobs take, and
    // the caption is not cut off.
    void the_image_box_names_every_form_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("usual") << "randomizer.txt";
        QTest::newRow("sidebar") << "randomizer1.txt";
        QTest::newRow("header") << "randomizer2.txt";
    }
    void the_image_box_names_every_form() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        auto* label = window->gui().findChild<QLabel*>("imageLabel");
        QVERIFY(label != nullptr);
        const QLineEdit* box = window->handles().krv_bin_edit_box;
        // Three texts times five endings make fifteen checks a row. A failure prints the text and
        // the ending it lacks.
        for (const QString& text : {label->text(), box->placeholderText(), box->toolTip()}) {
            for (const char* form : {".cue", ".bin", ".img", ".ccd", ".chd"}) {
                QVERIFY2(text.contains(form), qPrintable(text + " lacks " + form));
            }
        }
        // The size hint is the width the caption needs, width() what the layout gives it. A
        // failure prints both, such as 320 > 300.
        QVERIFY2(label->sizeHint().width() <= label->width(),
                 qPrintable(QString("%1 > %2").arg(label->sizeHint().width()).arg(label->width())));
    }

    void drops_are_refused_behind_a_dialog() {
        Window window;
        click(window->handles().image_dialog_button);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(window.temp.path())});
        QDragEnterEvent enter(QPoint(10, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // Only the enter event is sent, since a refused drag is never followed by a drop. The path
        // is a folder, so the folder box is the one that must stay empty.
        QApplication::sendEvent(window.window.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(window->handles().enemyset_bin_edit_box->text().isEmpty());
    }

    void paths_come_back_after_a_restart() {
        // Both folders are declared outside the inner block because they must outlive the first
        // window: the second reads the settings and opens its dialog on the image.
        QTemporaryDir settings;
        QTemporaryDir files;
        const QString image = files.filePath("image.bin");
        QFile(image).open(QIODevice::WriteOnly);
        {
            Window first(main_layout, settings.path());
            QVERIFY(first->handles().krv_bin_edit_box->text().isEmpty());
            // The paths are only typed and no job is started, so remembering them must not depend
            // on pressing a button.
            QTest::keyClicks(first->handles().krv_bin_edit_box, image);
            QTest::keyClicks(first->handles().enemyset_bin_edit_box, files.path());
        }
        // In a settings file of the test's own; another layout reads it back.
        QVERIFY(QFile::exists(settings.filePath("krv-randomizer/krv-randomizer.conf")));
        Window second(first_alternate_layout, settings.path());
        QCOMPARE(second->handles().krv_bin_edit_box->text(), image);
        QCOMPARE(second->handles().enemyset_bin_edit_box->text(), files.path());
        QVERIFY(all_enabled(second));
        // The options start as the layout has them, whatever was chosen before.
        QVERIFY(second->gui().findChild<QRadioButton*>("RadioButton8")->isChecked());
        // A path dialog opens where the path is, the file chosen.
        click(second->handles().image_dialog_button);
        auto* dialog = second->gui().findChild<QFileDialog*>();
        // Both sides go through QDir, so a difference in spelling such as a trailing slash does
        // not count.
        QCOMPARE(dialog->directory().absolutePath(), QDir(files.path()).absolutePath());
        // fileNameEdit is the object name inside Qt's own file dialog. The lookup would find
        // nothing in a native one.
        QCOMPARE(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), QString("image.bin"));
    }

    void arguments_fill_the_boxes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("folder");
        // Expected paths are built from the current folder of the test process, so the rows hold
        // wherever it is started.
        const QDir here = QDir::current();
        QTest::newRow("none") << QStringList{} << ""
                              << "";
        QTest::newRow("-b alone chooses a layout") << QStringList{"-b"} << ""
                                                   << "";
        QTest::newRow("other dash option") << QStringList{"--help"} << ""
                                           << "";
        // An empty argument is not the same as none: made absolute without a check, it would turn
        // into the current folder.
        QTest::newRow("empty") << QStringList{""} << ""
                               << "";
        QTest::newRow("image") << QStringList{"image.bin"} << here.absoluteFilePath("image.bin")
                               << "";
        QTest::newRow("absolute image")
            << QStringList{"/home/p/Korvane (E).bin"} << "/home/p/Korvane (E).bin"
            << "";
        QTest::newRow("not ASCII") << QStringList{"/tmp/körvane.cue"} << "/tmp/körvane.cue"
                                   << "";
        QTest::newRow("image and folder")
            << QStringList{"image.bin", "data"} << here.absoluteFilePath("image.bin")
            << here.absoluteFilePath("data");
        // The option takes no place among the paths: image.bin is still the first and data the
        // second.
        QTest::newRow("-b and paths")
            << QStringList{"-b", "image.bin", "data"} << here.absoluteFilePath("image.bin")
            << here.absoluteFilePath("data");
        QTest::newRow("more are ignored")
            << QStringList{"image.bin", "data", "extra"} << here.absoluteFilePath("image.bin")
            << here.absoluteFilePath("data");
    }
    void arguments_fill_the_boxes() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, image);
        QFETCH(QString, folder);
        // Relative paths are made absolute, as a dialog gives them.
        const Path_arguments paths = path_arguments(arguments);
        QCOMPARE(paths.image, image);
        QCOMPARE(paths.folder, folder);
        Window window;
        window->set_paths(paths.image, paths.folder);
        QCOMPARE(window->handles().krv_bin_edit_box->text(), image);
        QCOMPARE(window->handles().enemyset_bin_edit_box->text(), folder);
        // The action rule: all three need both paths.
        QCOMPARE(all_enabled(window), !image.isEmpty() && !folder.isEmpty());
        QVERIFY(all_enabled(window) || all_disabled(window));
    }

    // The real program: relative arguments become the absolute paths in the boxes, which it
    // then remembers in the settings file.
    void the_program_takes_its_paths_from_the_command_line() {
        QTemporaryDir dir;
        QFile(dir.filePath("image.bin")).open(QIODevice::WriteOnly);
        QVERIFY(QDir(dir.path()).mkdir("data"));
        QProcess process;
        // The child gets a copy of this environment with three changes. The offscreen platform
        // needs no display, and XDG_CONFIG_HOME puts the settings file into the temporary folder,
        // away from the user's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("KRV_SCREENSHOT", dir.filePath("window.png"));
        process.setProcessEnvironment(environment);
        // Relative arguments are resolved against this folder, so image.bin must be remembered as
        // the image.bin inside dir.
        process.setWorkingDirectory(dir.path());
        process.start(QString::fromStdString((bin_dir / "krv-randomizer").string()),
                      {"image.bin", "data"});
        // Waits without a time limit. The test sends the program no input, so it has to end by
        // itself, and its settings are read only after that.
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitCode(), 0);
        QSettings remembered(dir.filePath("config/krv-randomizer/krv-randomizer.conf"),
                             QSettings::IniFormat);
        QCOMPARE(remembered.value("paths/image").toString(), dir.filePath("image.bin"));
        QCOMPARE(remembered.value("paths/folder").toString(), dir.filePath("data"));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(Window_paths_test)
#include "test_window_paths.moc"
