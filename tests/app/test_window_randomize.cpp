// Export, randomize and test through the window on a sample image give the same bytes as the
// command line with the same seed and options.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QUrl>
#include <QtTest>

#include "app/output_choice.h"
#include "app/settings_box.h"
#include "app/widget_handles.h"
#include "app/window_stack.h"
#include "app_test_support.h"
#include "image/undo_journal.h"

using namespace app_test;

namespace {
const QString sample_tool = tool_path("krv-sample");
const QString cli_tool = tool_path("krvrand");
// The order matters to no test. The menu test also accepts a name that is absent from both
// results, so a file the job doesn't write is no failure there.
const QStringList data_files{"ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN", "DATA4000.BIN",
                             "MODELDT0.BIN"};

// Splits a log into lines and drops those that name the image. Two runs on copies with different
// file names, such as window.bin and cli.bin, can then be compared line for line.
QStringList log_without_image_line(const QString& path) {
    QStringList lines = QString::fromUtf8(file_bytes(path)).split('\n');
    lines.removeIf([](const QString& line) { return line.startsWith("Image: "); });
    return lines;
}

// Opens the image file dialog with its button and leaves it by Cancel, so no path is chosen
// through it. The dialog is looked up below the window after the click, so the click has to return
// while the dialog is still there. Callers fill in both path boxes first.
void apply_dialog_rule(Window& window) {
    click(window->handles().image_dialog_button);
    auto* dialog = window->gui().findChild<QFileDialog*>();
    click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    settle();
}

// Takes the file URLs the window asks the desktop to open, in place of a file manager.
class Opened_folders : public QObject {
    Q_OBJECT
  public:
    // Qt calls the handler by its name, "open", through the meta-object, so the method must stay a
    // slot with that name and a single QUrl parameter.
    Opened_folders() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // The handler is registered for the whole process, not for one window, so it is taken off when
    // the object ends and the next test row starts without it.
    ~Opened_folders() override { QDesktopServices::unsetUrlHandler("file"); }
    // Kept in order of arrival with duplicates, so comparing the whole list also catches a folder
    // that is opened twice.
    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The tests share no state: each builds its own
// Window and works in that window's temporary folder.
class Window_randomize_test : public QObject {
    Q_OBJECT
  private slots:
    // Two copies of one sample go through the same jobs, one by the window and one by the command
    // line, and the results are compared after each job. The steps build on each other:
    // randomizing needs the exported files, and the import at the end needs them unchanged.
    void same_bytes_as_the_command_line() {
        // Both programs are separate builds, so a missing one skips the test instead of failing
        // it.
        if (!QFile::exists(sample_tool) || !QFile::exists(cli_tool)) {
            QSKIP("krv-sample or krvrand not built");
        }
        Window window;
        const QDir temp(window.temp.path());
        const QString window_image = temp.filePath("window.bin");
        const QString cli_image = temp.filePath("cli.bin");
        const QString data = temp.filePath("data");
        const QString cli_data = temp.filePath("cli_data");
        QCOMPARE(run_program(sample_tool, {window_image}), 0);
        // The copy is taken before any job runs, so both sides start from identical bytes.
        QVERIFY(QFile::copy(window_image, cli_image));
        // The reference for three later checks: export leaves the image alone, randomizing changes
        // it, and import brings it back.
        const QByteArray untouched = file_bytes(window_image);
        QVERIFY(temp.mkdir("data") && temp.mkdir("cli_data"));

        // Export through the window and through the command line.
        const Widget_handles& h = window->handles();
        h.krv_bin_edit_box->setText(window_image);
        h.enemyset_bin_edit_box->setText(data);
        apply_dialog_rule(window);
        click(h.export_button);
        QCOMPARE(last_box_text(window), QString("The file has been exported Successfully"));
        // Enter dismisses the box: it never starts a job while a box is open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QVERIFY(file_bytes(window_image) == untouched);
        QCOMPARE(run_program(cli_tool, {"export", "--image", cli_image, "--data", cli_data}), 0);
        for (const QString& name : data_files) {
            // Checked before the comparison because two empty results would compare equal and hide
            // an export that wrote nothing.
            QVERIFY2(!file_bytes(data + "/" + name).isEmpty(), qPrintable(name));
            QCOMPARE(file_bytes(data + "/" + name), file_bytes(cli_data + "/" + name));
        }

        // Every option away from the layout's defaults, chosen with the mouse.
        for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{
                 choice_button(h, "models", std::size_t(Model_choice::chaos)),
                 choice_button(h, "moves", std::size_t(Move_choice::rank)),
                 choice_button(h, "creatures", std::size_t(Creature_choice::any)),
                 choice_button(h, "innate", std::size_t(Innate_choice::rank)),
                 choice_button(h, "evolutions", std::size_t(Evolution_choice::chaos)),
                 option_check_box(h, "uncatchable"),
                 choice_button(h, "safety", std::size_t(Safety_choice::alternative)),
                 h.multiplier_check_box, option_check_box(h, "tech_effects"),
                 option_check_box(h, "domain_music")}) {
            // On the indicator: a wide button only takes clicks on its indicator and text.
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
            // A click toggles a check box, so this also fails if the box was already checked
            // before the click, not only if the click missed.
            QVERIFY2(choice->isChecked(), qPrintable(choice->objectName()));
        }
        // The multiplier typed over the 1 that checking the box put there.
        QTest::mouseClick(h.multiplier_edit_box, Qt::LeftButton);
        // The box holds "1". End puts the cursor behind it, Backspace deletes it and typing "3"
        // leaves 3; without these two keys the digit would join the 1 as 13 or 31.
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_End);
        QTest::keyClick(h.multiplier_edit_box, Qt::Key_Backspace);
        QTest::keyClicks(h.multiplier_edit_box, "3");
        QTest::keyClicks(h.seed_edit_box, "1234");
        // Return in the seed box starts the randomize job, so no button is clicked before the
        // result box is read.
        QTest::keyClick(h.seed_edit_box, Qt::Key_Return);
        const QString log_path = temp.filePath("krv_randomizer.log");
        // The whole text is compared as a list of lines, so an extra line in the box fails as well
        // as a wrong one.
        QCOMPARE(last_box_text(window).split('\n'),
                 QStringList({"Randomizing has been done Successfully",
                              "The option log is \"" + log_path + "\"."}));
        // The label uses no-break spaces (U+00A0) after the colons and ordinary spaces between the
        // two parts. Only the start is compared, as the checksum's value is not fixed here.
        QVERIFY2(h.seed_label->text().startsWith(QString("Seed:\u00A01234   Checksum:\u00A0")),
                 qPrintable(h.seed_label->text()));
        // The list must contain this exact line, not just part of one, so a multiplier of 31 would
        // not pass for 3.
        QVERIFY(
            log_without_image_line(log_path).contains("Other-Options: Exp / Bits Multiplier (3)"));
        click(shown_windows(window->gui()).last()->findChild<QPushButton*>("messageBoxOkay"));
        settle();

        // These must stay in step with the buttons clicked above and the typed multiplier and
        // seed: a choice changed in one place only makes the two images differ. The same list
        // serves the test job further down.
        const QStringList options{"--models",
                                  "chaos",
                                  "--moves",
                                  "rank",
                                  "--creatures",
                                  "any",
                                  "--innate",
                                  "rank",
                                  "--evolutions",
                                  "chaos",
                                  "--uncatchable",
                                  "--safety",
                                  "alternative",
                                  "--multiplier",
                                  "3",
                                  "--tech-effects",
                                  "--domain-music",
                                  "--seed",
                                  "1234"};
        const QString cli_log = temp.filePath("cli.log");
        // Reads the same exported files as the window did but writes its own log, so the window's
        // log is still there to compare.
        QCOMPARE(run_program(cli_tool, QStringList{"randomize", "--image", cli_image, "--data",
                                                   data, "--log", cli_log} +
                                           options),
                 0);
        const QByteArray randomized = file_bytes(window_image);
        // Without this, two jobs that both changed nothing would pass the comparison that follows.
        QVERIFY(randomized != untouched);
        QVERIFY(randomized == file_bytes(cli_image));
        QCOMPARE(log_without_image_line(temp.filePath("krv_randomizer.log")),
                 log_without_image_line(cli_log));

        // Test mode: the same files in DIR_test as the command line's test job.
        QTest::keyPress(window.window.get(), Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(h.randomize_button->text(), QString("Test"));
        click(h.randomize_button);
        // The release comes after the click; sent earlier, it would end the held state and the
        // click would no longer be made with Ctrl down.
        QTest::keyRelease(window.window.get(), Qt::Key_Control);
        QCOMPARE(last_box_text(window).split('\n'),
                 QStringList({"Randomizing has been done Successfully",
                              "The files are in \"" + data + "_test\"; the image was not changed.",
                              "The option log is \"" + log_path + "\"."}));
        // Works from the command line's own export, which matched the window's byte for byte, so
        // its results go to cli_data_test and don't mix with data_test.
        QCOMPARE(run_program(cli_tool,
                             QStringList{"test", "--data", cli_data, "--log", cli_log} + options),
                 0);
        // MODELDT0.BIN is not part of this comparison, although the export check above includes
        // it.
        for (const char* name : {"ENEMYSET.BIN", "VEXLNGDT.BIN", "WAZADATA.BIN", "DATA4000.BIN"}) {
            const QByteArray ours = file_bytes(data + "_test/" + QString(name));
            QVERIFY2(!ours.isEmpty(), name);
            QVERIFY2(ours == file_bytes(cli_data + "_test/" + QString(name)), name);
        }
        QDir(data + "_test").removeRecursively();
        QDir(cli_data + "_test").removeRecursively();

        // Importing the untouched export puts the sample back as it was.
        QVERIFY(h.import_button->isEnabled());
        click(h.import_button);
        QCOMPARE(last_box_text(window), QString("The file has been imported Successfully"));
        // The image was randomized in place earlier, so equality here shows that the exported
        // files cover every byte that job changed.
        QVERIFY(file_bytes(window_image) == untouched);
    }

    // "Test run (no image written)" in the menu runs the test job without Left Ctrl: it needs
    // the folder only, and gives the files the command line's test job gives.
    void the_menu_runs_the_test_job() {
        if (!QFile::exists(sample_tool) || !QFile::exists(cli_tool)) {
            QSKIP("krv-sample or krvrand not built");
        }
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString data = temp.filePath("data");
        const Widget_handles& h = window->handles();
        QMenuBar& bar = *h.menu_bar;
        QAction& entry = *h.test_run_action;
        // Clicks the middle of the entry on the menu bar itself, as the entry opens no submenu.
        // The position is read at each call, and the same click is used while the entry is
        // disabled and while it is enabled.
        const auto choose_entry = [&] {
            QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(&entry).center());
        };
        // No folder is set yet, so the entry is disabled and the click after this must open no
        // box.
        QVERIFY(!entry.isEnabled());
        choose_entry();
        QVERIFY(shown_windows(window->gui()).isEmpty());

        h.enemyset_bin_edit_box->setText(data);
        QVERIFY(entry.isEnabled());
        QVERIFY(!h.randomize_button->isEnabled());  // no image: only the test job can run
        h.seed_edit_box->setText("77");
        choose_entry();
        // Only the first two lines are compared; whatever the box says after them is left open.
        QCOMPARE(
            last_box_text(window).split('\n').mid(0, 2),
            QStringList({"Randomizing has been done Successfully",
                         "The files are in \"" + data + "_test\"; the image was not changed."}));
        const QString cli_data = temp.filePath("cli");
        // Moves the window's result from data_test to cli_ours, next to the cli_test folder that
        // the command line writes below.
        QVERIFY(QDir().rename(data + "_test", cli_data + "_ours"));
        QVERIFY(temp.mkdir("cli"));
        QCOMPARE(run_program(cli_tool, {"export", "--image", image, "--data", cli_data}), 0);
        // The options as the job's settings code gives them, with its seed.
        const QString code = window->settings_box().code_edit_box()->text();
        QVERIFY(code.startsWith("KRV1-"));
        QCOMPARE(run_program(cli_tool, {"test", "--data", cli_data, "--settings", code, "--log",
                                        temp.filePath("cli.log")}),
                 0);
        // Counts the files really compared, because the loop also passes for a name that neither
        // side wrote.
        int compared = 0;
        for (const QString& name : data_files) {
            const QString ours = cli_data + "_ours/" + name;
            // A file written by one side only is a failure, even before its bytes are looked at.
            QCOMPARE(QFile::exists(ours), QFile::exists(cli_data + "_test/" + name));
            if (QFile::exists(ours)) {
                QVERIFY2(file_bytes(ours) == file_bytes(cli_data + "_test/" + name),
                         qPrintable(name));
                ++compared;
            }
        }
        QVERIFY(compared >= 2);  // the encounters and the creatures at least
        // The menu entry must not leave the window in test mode: the button reads "Randomize"
        // again and the rules no longer report a test.
        QCOMPARE(h.randomize_button->text(), QString("Randomize"));
        QVERIFY(!window->rules().is_randomized_test());
    }

    // Each job's Info box has "Show in folder" for what the job wrote: export the DATAFILE
    // folder, import and randomize in place the image's folder, the test job its test folder,
    // a patch the folder beside the image where it lies.
    void each_job_box_shows_its_folder_data() {
        QTest::addColumn<QString>("job");
        // A relative name that the test joins to its temporary folder, so "data_test" stands for
        // the folder beside "data".
        QTest::addColumn<QString>("folder");  // below the test's own folder
        QTest::newRow("export") << "export"
                                << "data";
        QTest::newRow("import") << "import"
                                << "images";
        QTest::newRow("randomize in place") << "randomize"
                                            << "images";
        QTest::newRow("test") << "test"
                              << "data_test";
        QTest::newRow("patch") << "patch"
                               << "images";
    }
    // Runs once for each row with a new window. The image and its exported files are prepared by
    // the command line, so any of the jobs can be the window's first.
    void each_job_box_shows_its_folder() {
        QFETCH(QString, job);
        QFETCH(QString, folder);
        if (!QFile::exists(sample_tool) || !QFile::exists(cli_tool)) {
            QSKIP("krv-sample or krvrand not built");
        }
        Window window;
        const QDir temp(window.temp.path());
        // The image gets a folder of its own, so that its folder, the data folder and the
        // temporary folder are three different answers and a mix-up shows.
        QVERIFY(temp.mkdir("images") && temp.mkdir("data"));
        const QString image = temp.filePath("images/game.bin");
        QCOMPARE(run_program(sample_tool, {image}), 0);
        QCOMPARE(
            run_program(cli_tool, {"export", "--image", image, "--data", temp.filePath("data")}),
            0);
        const Widget_handles& h = window->handles();
        h.krv_bin_edit_box->setText(image);
        h.enemyset_bin_edit_box->setText(temp.filePath("data"));
        if (job == "export") {
            click(h.export_button);
        } else if (job == "import") {
            click(h.import_button);
        } else if (job == "test") {
            h.test_run_action->trigger();
        } else {
            // Randomizing in place and writing a patch share the same button. They differ only in
            // the output choice, which has to be made before the click.
            if (job == "patch") {
                choose_output(*h.output_combo_box, patch_output);
            }
            click(h.randomize_button);
        }
        settle();
        const auto boxes = shown_windows(window->gui());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(message_box_kind(*boxes.last()), Box_kind::info);
        auto* show = boxes.last()->findChild<QPushButton*>("messageBoxShowInFolder");
        QVERIFY(show != nullptr);
        QCOMPARE(show->text(), QString("Show in folder"));
        if (job == "patch") {
            // The patch takes the image's base name, so game.bin gives game.ppf in the same
            // folder.
            QVERIFY(show->accessibleDescription().endsWith(temp.filePath("images/game.ppf")));
        }
        // Must exist before the click and until the comparison, since it receives the URL only
        // while it is registered.
        const Opened_folders opened;
        click(show);
        // Expects exactly one URL. For the "test" row that is data_test below the temporary
        // folder.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(temp.filePath(folder))});
        // The box stays: the player may still read or copy it.
        QCOMPARE(shown_windows(window->gui()).size(), 1);
    }

    // An interrupted job's journal is played back before the window's next job, with an Info
    // box; an export over differing files says where it kept them.
    void put_back_and_kept_files_are_told() {
        if (!QFile::exists(sample_tool) || !QFile::exists(cli_tool)) {
            QSKIP("krv-sample or krvrand not built");
        }
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString data = temp.filePath("data");
        const QByteArray untouched = file_bytes(image);

        // A job cut short: the image randomized, its journal still beside it.
        QCOMPARE(
            run_program(cli_tool, {"randomize", "--image", image, "--data", data, "--seed", "8"}),
            0);
        // One run from offset 0 holds the entire earlier image, so playing it back restores the
        // image whichever bytes the job changed.
        Undo_journal journal;
        journal.image_size = static_cast<uint64_t>(untouched.size());
        journal.runs.push_back({0, std::vector<uint8_t>(untouched.begin(), untouched.end())});
        const std::vector<uint8_t> encoded = encode_undo_journal(journal);
        // The journal is found by its name beside the image: image.bin has image.bin.krv-undo.
        QFile journal_file(image + ".krv-undo");
        QVERIFY(journal_file.open(QIODevice::WriteOnly));
        journal_file.write(reinterpret_cast<const char*>(encoded.data()),
                           static_cast<qint64>(encoded.size()));
        // Closing flushes the buffered bytes, so the window's job finds the whole journal on disk.
        journal_file.close();

        const Widget_handles& h = window->handles();
        h.krv_bin_edit_box->setText(image);
        h.enemyset_bin_edit_box->setText(data);
        apply_dialog_rule(window);
        click(h.export_button);
        const auto boxes = shown_windows(window->gui());
        // One click gives two boxes in a fixed order: the notice that the image was put back, then
        // the result of the export.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0]->title(), QString("Info"));
        QCOMPARE(box_text(*boxes[0]),
                 "The last job on \"" + image +
                     "\" was interrupted; the image was put back as it was before that job.");
        QCOMPARE(box_text(*boxes[1]), QString("The file has been exported Successfully"));
        QVERIFY(file_bytes(image) == untouched);
        // A journal left behind would be played back again before the next job and undo whatever
        // had been done to the image since.
        QVERIFY(!QFile::exists(image + ".krv-undo"));

        // Randomizes again, this time with no journal written afterwards. The image now differs
        // from the files exported above, so the next export meets older files with other contents.
        QCOMPARE(
            run_program(cli_tool, {"randomize", "--image", image, "--data", data, "--seed", "8"}),
            0);
        click(h.export_button);
        const QStringList lines = last_box_text(window).split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("The file has been exported Successfully"));
        // The folder name is compared only up to "replaced-"; what follows it is not fixed by this
        // test.
        QVERIFY2(lines[1].startsWith("The earlier files that differed were moved to " + data +
                                     "/replaced-"),
                 qPrintable(lines[1]));
    }
};

// The moc include after this is needed because the Q_OBJECT classes are defined in this .cpp and
// not in a header.
QTEST_MAIN(Window_randomize_test)
#include "test_window_randomize.moc"
