// The output choice beside Randomize: the image itself, a new image named in the save dialog,
// or a patch beside the image; chosen with the keyboard in every layout, remembered, and left
// aside by the test job.
#include <unistd.h>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "app/action_rules.h"
#include "app/job_hints.h"
#include "app/output_choice.h"
#include "app_test_support.h"
#include "jobs/jobs.h"

using namespace app_test;

namespace {
constexpr char seed_text[] = "4242";
constexpr uint32_t seed = 4242;

// The output chosen as a player does it: the keyboard into the box, then Up and Down.
// The output rows by their place in the box, and back.
const Output_row& row_at(int index) {
    return *output_rows()[static_cast<std::size_t>(index)];
}
int index_of(const Output_row& row) {
    for (std::size_t i = 0; i < output_rows().size(); ++i) {
        if (output_rows()[i] == &row) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void choose_with_keys(Window& window, const Output_row& kind) {
    QComboBox* box = window->handles().output_combo_box;
    box->setFocus(Qt::TabFocusReason);
    QVERIFY(box->hasFocus());
    for (int step = 0; step < box->count(); ++step) {
        QTest::keyClick(box, Qt::Key_Up);
    }
    for (int step = 0; step < index_of(kind); ++step) {
        QTest::keyClick(box, Qt::Key_Down);
    }
    QCOMPARE(&chosen_output(*box), &kind);
}

// The seed typed into its box, then the keyboard back in the output box, where Enter runs the
// job as it does anywhere in the main window.
void type_seed_and_press_enter(Window& window) {
    const Widget_handles& h = window->handles();
    h.seed_edit_box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(h.seed_edit_box, seed_text);
    h.output_combo_box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(h.output_combo_box, Qt::Key_Return);
}

QFileDialog* save_dialog(Window& window) {
    return window->gui().findChild<QFileDialog*>();
}

QLineEdit* name_box(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>("fileNameEdit");
}

// What the job itself gives with the window's options and seed, on a copy of the sample.
QByteArray job_output_bytes(const QString& pick, const QString& folder, Job_output output,
                            const QString& log) {
    Option_set options;
    options.seed = seed;
    Job_settings settings;
    settings.log_file = log.toStdString();
    settings.output = std::move(output);
    const std::filesystem::path written = settings.output.path;
    randomize_job(pick.toStdString(), folder.toStdString(), options, settings);
    return file_bytes(QString::fromStdString(written.string()));
}

// The question box shown in the window (before the save dialog replaces a file, or a patch
// another file), or null.
Child_window* question_box(Window& window) {
    return shown_window_named(window->gui(), question_box_name);
}

// Answers the question box, which is there once the events before it are done: a box inside
// the main window like every other, with the replace title, not a window of its own.
void answer_question(Window& window, bool yes) {
    settle();
    Child_window* box = question_box(window);
    QVERIFY(box != nullptr);
    QCOMPARE(box->title(), QString(replace_file_title));
    QVERIFY(!box->isWindow() && has_focused_window(window->gui()));
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(box->findChild<QPushButton*>(question_no_name)));
    click(box->findChild<QPushButton*>(yes ? question_yes_name : question_no_name));
    settle();
    QVERIFY(question_box(window) == nullptr);
}

QString reset_and_read(Window& window) {
    QAction* reset = window->findChild<QAction*>("actionResetOptions");
    QMenuBar* bar = window->handles().menu_bar;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(reset).center());
    return window->handles().output_combo_box->currentText();
}
}  // namespace

class Window_output_test : public QObject {
    Q_OBJECT
  private slots:
    void entries_and_default() {
        Window window;
        QComboBox* box = window->handles().output_combo_box;
        QStringList entries;
        for (int i = 0; i < box->count(); ++i) {
            entries << box->itemText(i);
        }
        QCOMPARE(entries, QStringList({"Change the image", "New image\u2026",
                                       "Patch for emulators (.ppf)"}));
        QCOMPARE(box->currentText(), QString("Change the image"));
        QCOMPARE(box->accessibleName(), QString("Output"));
        QVERIFY(!box->toolTip().isEmpty());
        QCOMPARE(box->accessibleDescription(), box->toolTip());
    }

    // The name offered for a new image keeps the pick's folder and form.
    void the_offered_name_keeps_the_form_data() {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("offered");
        QTest::newRow("cue sheet") << "/games/Korvane (USA).cue"
                                   << "/games/Korvane (USA) (randomized).cue";
        QTest::newRow("dots in the name") << "/games/kor.v1.2.chd"
                                          << "/games/kor.v1.2 (randomized).chd";
        QTest::newRow("CloneCD") << "/games/Korvane.ccd"
                                 << "/games/Korvane (randomized).ccd";
        QTest::newRow("no suffix") << "/games/Korvane"
                                   << "/games/Korvane (randomized)";
    }
    void the_offered_name_keeps_the_form() {
        QFETCH(QString, pick);
        QFETCH(QString, offered);
        QCOMPARE(suggested_new_image(pick), offered);
    }

    // In every layout each output is chosen with the keyboard and Enter runs it: the image
    // changes only with "Change the image"; a new image and a patch are what the job gives with
    // the same settings, made from the image's own data files (the folder box left empty).
    void each_output_chosen_with_the_keyboard_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("output");
        const char* const layouts[][2] = {{"usual", "randomizer.txt"},
                                          {"sidebar", "randomizer1.txt"},
                                          {"header", "randomizer2.txt"}};
        for (const auto& [name, entry] : layouts) {
            QTest::addRow("%s, change the image", name) << entry << index_of(in_place_output);
            QTest::addRow("%s, new image", name) << entry << index_of(new_image_output);
            QTest::addRow("%s, patch", name) << entry << index_of(patch_output);
        }
    }
    void each_output_chosen_with_the_keyboard() {
        QFETCH(QString, entry);
        QFETCH(int, output);
        const Output_row& kind = row_at(output);
        Window window(entry.toStdString());
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString data = temp.filePath("data");
        const QString copy = temp.filePath("copy.bin");
        QVERIFY(QFile::copy(image, copy));
        const QByteArray untouched = file_bytes(image);
        const QString log = temp.filePath("krv_randomizer.log");
        const QString job_log = temp.filePath("job.log");
        const bool in_place = &kind == &in_place_output;
        window->set_paths(image, in_place ? data : QString());
        choose_with_keys(window, kind);
        QVERIFY(window->handles().randomize_button->isEnabled());
        type_seed_and_press_enter(window);

        QStringList expected_lines{"Randomizing has been done Successfully"};
        if (&kind == &new_image_output) {
            QFileDialog* dialog = save_dialog(window);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(QDir(dialog->directory()).absolutePath(), temp.absolutePath());
            QLineEdit* name = name_box(*dialog);
            QCOMPARE(name->text(), QString("image (randomized).bin"));
            QVERIFY(name->hasFocus());
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, "new");  // the pick's suffix comes by itself
            QTest::keyClick(name, Qt::Key_Return);
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            const QString made = temp.filePath("new.bin");
            QVERIFY(QFile::exists(made));
            const QByteArray expected = job_output_bytes(
                copy, "", {&kind, temp.filePath("expected.bin").toStdString(), false}, job_log);
            QVERIFY(!expected.isEmpty());
            QVERIFY(file_bytes(made) == expected);
            QVERIFY(file_bytes(made) != untouched);
            QVERIFY(file_bytes(image) == untouched);
            expected_lines << "New image: " + made;
        } else if (&kind == &patch_output) {
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            const QString patch = temp.filePath("image.ppf");
            const QByteArray expected = job_output_bytes(
                copy, "", {&kind, temp.filePath("copy.ppf").toStdString(), false}, job_log);
            QVERIFY(expected.startsWith("PPF30"));
            QVERIFY(file_bytes(patch) == expected);
            QVERIFY(file_bytes(image) == untouched);
            expected_lines << "Patch: " + patch
                           << "Emulators apply the patch when it lies beside the image with the "
                              "same name (image.ppf beside image.bin)."
                           << "Emulators that look patches up by the disc's ID want the same "
                              "file as ZEBQ_473.82 in their patches folder.";
        } else {
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            Option_set options;
            options.seed = seed;
            Job_settings settings;
            settings.log_file = job_log.toStdString();
            randomize_job(copy.toStdString(), data.toStdString(), options, settings);
            QVERIFY(file_bytes(image) != untouched);
            QVERIFY(file_bytes(image) == file_bytes(copy));
        }
        expected_lines << "The option log is \"" + log + "\".";
        QCOMPARE(last_box_text(window).split('\n'), expected_lines);
        QVERIFY(window->handles().seed_label->text().contains(seed_text));
    }

    // A cue sheet with a track file each for data and audio: the name offered is a cue sheet,
    // and the new one names its own track files; the picked files stay as they were.
    void a_new_image_of_a_cue_sheet_takes_the_offered_name() {
        Window window;
        const QDir temp(window.temp.path());
        const QString pick = temp.filePath("game.cue");
        QCOMPARE(run_tool("krv-sample", {temp.filePath("game.bin"), "--split-tracks"}), 0);
        const QStringList picked = temp.entryList(QDir::Files);
        std::map<QString, QByteArray> before;
        for (const QString& name : picked) {
            before[name] = file_bytes(temp.filePath(name));
        }
        window->set_paths(pick, QString());
        choose_with_keys(window, new_image_output);
        type_seed_and_press_enter(window);
        QFileDialog* dialog = save_dialog(window);
        QVERIFY(dialog != nullptr);
        QCOMPARE(name_box(*dialog)->text(), QString("game (randomized).cue"));
        QTest::keyClick(name_box(*dialog), Qt::Key_Return);
        settle();
        QVERIFY(!last_box_text(window).isEmpty());
        const QString made = temp.filePath("game (randomized).cue");
        QCOMPARE(last_box_text(window).split('\n').value(1), "New image: " + made);
        const QString sheet = QString::fromUtf8(file_bytes(made));
        QVERIFY2(sheet.contains("\"game (randomized) (Track 01).bin\"") &&
                     sheet.contains("\"game (randomized) (Track 02).bin\""),
                 qPrintable(sheet));
        const QByteArray data = file_bytes(temp.filePath("game (randomized) (Track 01).bin"));
        QCOMPARE(data.size(), before.at("game (Track 1).bin").size());
        QVERIFY(data != before.at("game (Track 1).bin"));
        QVERIFY(file_bytes(temp.filePath("game (randomized) (Track 02).bin")) ==
                before.at("game (Track 2).bin"));
        for (const auto& [name, bytes] : before) {
            QVERIFY2(file_bytes(temp.filePath(name)) == bytes, qPrintable(name));
        }
    }

    // Under a free name, a track file of the new image that is there already (from an earlier
    // image, say) is replaced only on a Yes; No writes nothing.
    void a_taken_track_file_is_replaced_only_on_yes_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void a_taken_track_file_is_replaced_only_on_yes() {
        QFETCH(bool, replace);
        Window window;
        const QDir temp(window.temp.path());
        QCOMPARE(run_tool("krv-sample", {temp.filePath("game.bin"), "--split-tracks"}), 0);
        const QString track = temp.filePath("game (randomized) (Track 02).bin");
        const QByteArray earlier("a track of an earlier image");
        {
            QFile file(track);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        window->set_paths(temp.filePath("game.cue"), QString());
        choose_with_keys(window, new_image_output);
        type_seed_and_press_enter(window);
        QFileDialog* dialog = save_dialog(window);
        QVERIFY(dialog != nullptr);
        QTest::keyClick(name_box(*dialog), Qt::Key_Return);
        answer_question(window, replace);
        const QString made = temp.filePath("game (randomized).cue");
        if (replace) {
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            QCOMPARE(last_box_text(window).split('\n').value(1), "New image: " + made);
            QCOMPARE(file_bytes(track), file_bytes(temp.filePath("game (Track 2).bin")));
        } else {
            QVERIFY(shown_windows(window->gui()).isEmpty());
            QCOMPARE(file_bytes(track), earlier);
            QVERIFY(!QFile::exists(made));
        }
    }

    // A name that exists is confirmed by a question box over the dialog: Yes replaces the file,
    // No leaves the dialog open and the file alone, and Cancel then runs nothing.
    void an_existing_name_is_confirmed_in_the_dialog_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }
    void an_existing_name_is_confirmed_in_the_dialog() {
        QFETCH(bool, replace);
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString taken = temp.filePath("image (randomized).bin");
        const QByteArray earlier("an earlier file of the player");
        {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        window->set_paths(image, QString());
        choose_with_keys(window, new_image_output);
        type_seed_and_press_enter(window);
        QFileDialog* dialog = save_dialog(window);
        QVERIFY(dialog != nullptr);
        QTest::keyClick(name_box(*dialog), Qt::Key_Return);
        answer_question(window, replace);
        if (replace) {
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            QCOMPARE(last_box_text(window).split('\n').value(1), "New image: " + taken);
            QVERIFY(file_bytes(taken).size() == file_bytes(image).size());
            QVERIFY(file_bytes(taken) != file_bytes(image));
            return;
        }
        settle();
        QVERIFY(save_dialog(window) != nullptr && save_dialog(window)->isVisible());
        QVERIFY(name_box(*save_dialog(window))->hasFocus());
        QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
        settle();
        QVERIFY(save_dialog(window) == nullptr);
        QVERIFY(shown_windows(window->gui()).isEmpty());
        QCOMPARE(file_bytes(taken), earlier);
    }

    // A patch beside the image from an earlier run is replaced by the new one.
    void a_patch_replaces_the_earlier_one() {
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString patch = temp.filePath("image.ppf");
        window->set_paths(image, QString());
        choose_with_keys(window, patch_output);
        type_seed_and_press_enter(window);
        settle();
        QVERIFY(!last_box_text(window).isEmpty());
        const QByteArray first = file_bytes(patch);
        click(shown_windows(window->gui()).last()->findChild<QPushButton*>("messageBoxOkay"));
        settle();
        window->handles().seed_edit_box->setText("4343");
        window->run_randomize_action();
        settle();
        QCOMPARE(shown_windows(window->gui()).size(), 1);
        QVERIFY(question_box(window) == nullptr);
        QCOMPARE(last_box_text(window).split('\n').value(1), "Patch: " + patch);
        QVERIFY(file_bytes(patch).startsWith("PPF30"));
        QVERIFY(file_bytes(patch) != first);
    }

    // Another file under the patch's name (another tool's patch, say) is replaced only when the
    // player says Yes; No runs nothing.
    void another_file_at_the_patch_name_is_replaced_only_on_yes_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void another_file_at_the_patch_name_is_replaced_only_on_yes() {
        QFETCH(bool, replace);
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString patch = temp.filePath("image.ppf");
        const QByteArray foreign(
            "PPF30\x02"
            "Fan translation 1.2");
        {
            QFile file(patch);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(foreign);
        }
        window->set_paths(image, QString());
        choose_with_keys(window, patch_output);
        type_seed_and_press_enter(window);
        answer_question(window, replace);
        if (replace) {
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            QCOMPARE(last_box_text(window).split('\n').value(1), "Patch: " + patch);
            QVERIFY(file_bytes(patch) != foreign);
        } else {
            QVERIFY(shown_windows(window->gui()).isEmpty());
            QCOMPARE(file_bytes(patch), foreign);
        }
    }

    // The folder box may be empty for a new image or a patch; changing the image still needs
    // it, and import and export need both boxes whatever the output.
    void an_empty_folder_box_by_output_data() {
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("runs");
        QTest::newRow("change the image") << index_of(in_place_output) << false;
        QTest::newRow("new image") << index_of(new_image_output) << true;
        QTest::newRow("patch") << index_of(patch_output) << true;
    }
    void an_empty_folder_box_by_output() {
        QFETCH(int, output);
        QFETCH(bool, runs);
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QByteArray untouched = file_bytes(image);
        const Widget_handles& h = window->handles();
        window->set_paths(image, QString());
        choose_with_keys(window, row_at(output));
        QCOMPARE(h.randomize_button->isEnabled(), runs);
        QVERIFY(!h.import_button->isEnabled());
        QVERIFY(!h.export_button->isEnabled());
        QTest::keyClick(h.output_combo_box, Qt::Key_Return);
        settle();
        if (!runs) {
            QVERIFY(shown_windows(window->gui()).isEmpty());
            QVERIFY(save_dialog(window) == nullptr);
        } else if (&row_at(output) == &new_image_output) {
            QVERIFY(save_dialog(window) != nullptr);
            QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
            settle();
            QVERIFY(shown_windows(window->gui()).isEmpty());
            QCOMPARE(QDir(temp).entryList({"image (randomized)*"}, QDir::Files), QStringList());
        } else {
            settle();
            QVERIFY(!last_box_text(window).isEmpty());
            QVERIFY(QFile::exists(temp.filePath("image.ppf")));
        }
        QVERIFY(file_bytes(image) == untouched);
        // Going back to changing the image takes Randomize away again.
        choose_with_keys(window, in_place_output);
        QVERIFY(!h.randomize_button->isEnabled());
    }

    // Left Control still runs the test job into DIR_test, whatever the output chosen.
    void test_mode_runs_the_test_job_whatever_the_output_data() {
        QTest::addColumn<int>("output");
        QTest::newRow("new image") << index_of(new_image_output);
        QTest::newRow("patch") << index_of(patch_output);
    }
    void test_mode_runs_the_test_job_whatever_the_output() {
        QFETCH(int, output);
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        const QString data = temp.filePath("data");
        const QByteArray untouched = file_bytes(image);
        const Widget_handles& h = window->handles();
        window->set_paths(image, data);
        choose_with_keys(window, row_at(output));
        QTest::keyPress(h.output_combo_box, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(h.randomize_button->text(), QString("Test"));
        QTest::keyClick(h.output_combo_box, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyRelease(h.output_combo_box, Qt::Key_Control);
        settle();
        QVERIFY(!last_box_text(window).isEmpty());
        QVERIFY(save_dialog(window) == nullptr);
        QCOMPARE(last_box_text(window).split('\n').value(1),
                 "The files are in \"" + data + "_test\"; the image was not changed.");
        QVERIFY(QFile::exists(data + "_test/ENEMYSET.BIN"));
        QVERIFY(!QFile::exists(temp.filePath("image.ppf")));
        QCOMPARE(QDir(temp).entryList({"image (randomized)*"}, QDir::Files), QStringList());
        QVERIFY(file_bytes(image) == untouched);
    }

    // The choice comes back after a restart, in another layout too; Reset options goes back
    // to changing the image, and that is kept as well.
    void the_choice_comes_back_and_reset_restores_it() {
        const QTemporaryDir settings;
        {
            Window window("randomizer.txt", settings.path());
            choose_with_keys(window, patch_output);
        }
        {
            Window window("randomizer2.txt", settings.path());
            QCOMPARE(window->handles().output_combo_box->currentText(),
                     QString("Patch for emulators (.ppf)"));
            QCOMPARE(reset_and_read(window), QString("Change the image"));
        }
        {
            Window window("randomizer1.txt", settings.path());
            QCOMPARE(window->handles().output_combo_box->currentText(),
                     QString("Change the image"));
            choose_with_keys(window, new_image_output);
        }
        {
            // A foreign value gives way to the default.
            use_settings_folder(settings.path());
            QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "krv-randomizer",
                             "krv-randomizer");
            QCOMPARE(stored.value("options/output").toString(), QString("newImage"));
            stored.setValue("options/output", "somewhere");
        }
        Window window("randomizer.txt", settings.path());
        QCOMPARE(window->handles().output_combo_box->currentText(), QString("Change the image"));
    }

    // A read-only image: changing it fails with the hint that names the other outputs, and a
    // patch of it is made all the same.
    void a_read_only_image_still_gives_a_patch() {
        if (geteuid() == 0) {
            QSKIP("root writes read-only files");
        }
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(make_sample(temp.path()));
        const QString image = temp.filePath("image.bin");
        QVERIFY(QFile::setPermissions(image, QFile::ReadOwner | QFile::ReadGroup));
        window->set_paths(image, temp.filePath("data"));
        window->run_randomize_action();
        QVERIFY2(last_box_text(window).endsWith(
                     "\nThe image is read-only; make it writable, or choose New image or Patch."),
                 qPrintable(last_box_text(window)));
        click(shown_windows(window->gui()).last()->findChild<QPushButton*>("messageBoxOkay"));
        settle();
        choose_with_keys(window, patch_output);
        window->run_randomize_action();
        QCOMPARE(message_box_kind(*shown_windows(window->gui()).last()), Box_kind::info);
        QVERIFY(file_bytes(temp.filePath("image.ppf")).startsWith("PPF30"));
    }
};

QTEST_MAIN(Window_output_test)
#include "test_window_output.moc"
