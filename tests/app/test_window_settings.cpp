// The settings-code box, the seed label after a job and "Write spoiler", in every layout.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/option_reader.h"
#include "app/settings_box.h"
#include "app_test_support.h"
#include "jobs/option_code.h"
#include "jobs/option_table.h"

using namespace app_test;

namespace {
// Only the last test runs these programs by path, and it alone skips itself when one is absent.
const QString sample_tool = tool_path("krv-sample");
const QString cli_tool = tool_path("krvrand");
// Each layout test builds a fresh window per entry, by a loop or by one data row each, so a new
// layout has to be added here to be covered. The restart test names its layout pairs itself.
const char* const layouts[] = {"randomizer.txt", "randomizer1.txt", "randomizer2.txt"};

// Types text into the code box as a player pastes it, then presses a button with the mouse.
void type_code(Settings_box& box, const QString& text) {
    // Typed text goes in at the cursor, so old text is removed first. Applying is left to the
    // caller, which clicks Apply or presses Return or Enter.
    box.code_edit_box()->clear();
    QTest::keyClicks(box.code_edit_box(), text);
}

// Gives a loosely written form of a code, such as "abcd" for "AB-CD". Apply must accept it and put
// the canonical form back into the box.
QString lower_without_dashes(const std::string& code) {
    return QString::fromStdString(code).remove('-').toLower();
}

// Options away from every default, unchecked groups and the highest multiplier included.
Option_set unusual_options() {
    Option_set options;
    options.models = Model_choice::unchecked;
    options.moves = Move_choice::unchecked;
    options.creatures = Creature_choice::any;
    options.innate = Innate_choice::unchecked;
    options.evolutions = Evolution_choice::chaos;
    options.uncatchable = true;
    options.safety = Safety_choice::off;
    options.multiplier_enabled = true;
    // This is 2^31 - 1. A double holds it exactly, so the text in the multiplier box can be
    // compared digit by digit.
    options.multiplier = 2147483647;
    options.tech_effects = true;
    options.domain_music = false;
    // This is 2^32 - 1, the largest unsigned 32-bit value. A seed passed through a signed or
    // narrower type on its way would come out changed.
    options.seed = 4294967295u;
    return options;
}

// An unchecked group has no button of its own to ask about, so it shows only by none of its
// buttons being checked. Null entries in the list are skipped, and a field without buttons counts
// as unchecked.
bool any_checked(const Widget_handles& h, const std::string& field) {
    for (QRadioButton* button : h.options.at(option_row(field).index).buttons) {
        if (button != nullptr && button->isChecked()) {
            return true;
        }
    }
    return false;
}

// A click on the mark of a check box or radio button, where a player clicks it.
void click_mark(QAbstractButton* button) {
    // The indicator sits at the left edge, so the point is 8 pixels in and halfway down: (8, 10)
    // for a button 20 pixels high. A click in the middle of a wide button could miss both
    // indicator and text.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The rectangle of widget in the main window's coordinates.
QRect window_rect(QWidget& window, QWidget* widget) {
    // A widget's own position is relative to its parent, so rectangles from different containers
    // can be compared only after this mapping. The window must be an ancestor of the widget, as
    // mapTo requires.
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}
}  // namespace

class Window_settings_test : public QObject {
    Q_OBJECT
  private slots:
    // Every layout has the box, its buttons and the check box, visible, inside the window and
    // clear of every other visible control.
    void widgets_sit_in_free_space_of_every_layout() {
        for (const char* layout : layouts) {
            Window window(layout);
            Settings_box& box = window->settings_box();
            // The seed label comes from the window's handles and not from the settings box, but
            // has to keep to the same free space. It is left out of the tooltip check below.
            const QList<QWidget*> ours = {box.code_edit_box(), box.copy_button(),
                                          box.apply_button(), box.spoiler_check_box(),
                                          window->handles().seed_label};
            QCOMPARE(box.copy_button()->text(), QString("Copy"));
            QCOMPARE(box.apply_button()->text(), QString("Apply"));
            QCOMPARE(box.spoiler_check_box()->text(), QString("Write spoiler"));
            QVERIFY(!box.spoiler_check_box()->isChecked());
            for (QWidget* widget : {static_cast<QWidget*>(box.code_edit_box()),
                                    static_cast<QWidget*>(box.copy_button()),
                                    static_cast<QWidget*>(box.apply_button()),
                                    static_cast<QWidget*>(box.spoiler_check_box())}) {
                QVERIFY2(!widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
            }
            const QRect frame(0, 0, Main_window::width_px, Main_window::height_px);
            for (QWidget* widget : ours) {
                QVERIFY2(widget->isVisible(), layout);
                QVERIFY2(frame.contains(window_rect(*window, widget)),
                         qPrintable(QString(layout) + " " + widget->objectName()));
            }
            for (QWidget* other : window->gui().findChildren<QWidget*>()) {
                // Only buttons, line edits, labels and spin boxes count as controls. Plain
                // containers are passed over, since a parent covers the area of its own children
                // and would be reported as an overlap.
                const bool control =
                    qobject_cast<QAbstractButton*>(other) || qobject_cast<QLineEdit*>(other) ||
                    qobject_cast<QLabel*>(other) || qobject_cast<QAbstractSpinBox*>(other);
                // The five widgets themselves are skipped because each would intersect itself.
                // Names starting with "qt_" belong to parts Qt creates inside its own widgets,
                // such as the line edit within a spin box.
                if (!control || !other->isVisible() || ours.contains(other) ||
                    other->objectName().isEmpty() || other->objectName() == "bannerLabel" ||
                    other->objectName().startsWith("qt_")) {
                    continue;
                }
                for (QWidget* widget : ours) {
                    // Touching edges are allowed: a widget 10 pixels wide at x 0 covers 0 to 9, so
                    // a neighbour at x 10 passes and one at x 9 fails.
                    QVERIFY2(!window_rect(*window, widget).intersects(window_rect(*window, other)),
                             qPrintable(QString(layout) + ": " + widget->objectName() +
                                        " overlaps " + other->objectName()));
                }
            }
        }
    }

    // Apply sets every widget from the code, Copy gives that code back, in canonical form.
    void apply_then_copy_gives_the_pasted_code_back() {
        for (const char* layout : layouts) {
            Window window(layout);
            Settings_box& box = window->settings_box();
            const Widget_handles& h = window->handles();
            const std::string code = option_code(unusual_options(), 4294967295u);
            type_code(box, lower_without_dashes(code));
            click(box.apply_button());
            QVERIFY(shown_windows(window->gui()).isEmpty());
            QCOMPARE(box.code_edit_box()->text(), QString::fromStdString(code));
            QVERIFY(!any_checked(h, "models"));
            // No move randomizer has a button of its own: "Unchanged".
            QVERIFY(choice_button(h, "moves", std::size_t(Move_choice::unchecked))->isChecked());
            QVERIFY(!any_checked(h, "innate"));
            QVERIFY(choice_button(h, "safety", std::size_t(Safety_choice::off))->isChecked());
            QCOMPARE(h.multiplier_edit_box->text(), QString("2147483647"));
            QCOMPARE(h.seed_edit_box->text(), QString("4294967295"));
            QCOMPARE(option_code(read_options(h), 4294967295u), code);

            box.code_edit_box()->clear();
            click(box.copy_button());
            QCOMPARE(box.code_edit_box()->text(), QString::fromStdString(code));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(code));

            // Back to the defaults by a second code, then Copy again.
            Option_set defaults;
            const std::string second = option_code(defaults, 0);
            type_code(box, QString::fromStdString(second));
            click(box.apply_button());
            QVERIFY(choice_button(h, "models", std::size_t(Model_choice::random))->isChecked());
            QVERIFY(choice_button(h, "safety", std::size_t(Safety_choice::vanilla))->isChecked());
            QVERIFY(!h.multiplier_check_box->isChecked());
            QVERIFY(!h.multiplier_spin_button->isEnabled());
            click(box.copy_button());
            QCOMPARE(box.code_edit_box()->text(), QString::fromStdString(second));
        }
    }

    // Takes the options as a code before the attempt, applies a code with one wrong character, and
    // expects an error box, the same options and the same seed text.
    void a_bad_code_changes_nothing() {
        Window window;
        Settings_box& box = window->settings_box();
        const Widget_handles& h = window->handles();
        QTest::keyClicks(h.seed_edit_box, "77");
        const std::string before = option_code(read_options(h), 77);
        std::string typo = option_code(unusual_options(), 5);
        // Swaps in a letter sure to differ from the one there: 'A' becomes 'B', anything else
        // becomes 'A'. Writing 'A' every time would leave the code valid whenever it already had
        // an 'A' in that place.
        typo[9] = typo[9] == 'A' ? 'B' : 'A';
        type_code(box, QString::fromStdString(typo));
        click(box.apply_button());
        QCOMPARE(last_box_text(window),
                 QString::fromStdString("Not a valid settings code: " + typo));
        QCOMPARE(option_code(read_options(h), 77), before);
        // The comparison above passes 77 in by hand and so says nothing about the seed box, which
        // needs its own check.
        QCOMPARE(h.seed_edit_box->text(), QString("77"));
    }

    // An empty seed box gets a new seed from the clock, shown in the box and held by the code;
    // text that is no seed still gets the seed's error and no code.
    void copy_gives_a_seed_to_an_empty_box() {
        Window window;
        Settings_box& box = window->settings_box();
        const Widget_handles& h = window->handles();
        // The clock is read on both sides of the click, because a second may pass in between. With
        // readings of 100 and 101, either is accepted as the seed.
        const auto before = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
        click(box.copy_button());
        const auto after = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
        QVERIFY(shown_windows(window->gui()).isEmpty());
        const QString seed_text = h.seed_edit_box->text();
        QVERIFY2(!seed_text.isEmpty(), "no seed put into the box");
        const uint32_t seed = seed_text.toUInt();
        QVERIFY(seed >= before && seed <= after);
        const QString code = box.code_edit_box()->text();
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
        const Option_set read_back = options_from_code(code.toStdString());
        // The seed inside the code must be the one shown in the box, not a second reading of the
        // clock.
        QCOMPARE(read_back.seed.value_or(0), seed);
        QCOMPARE(option_code(read_options(h), seed), code.toStdString());

        h.seed_edit_box->setText("12a");
        // Emptied first, so that an empty box after the click shows that Copy wrote no code.
        box.code_edit_box()->clear();
        click(box.copy_button());
        QCOMPARE(last_box_text(window), QString::fromLatin1(bad_seed_message));
        QCOMPARE(shown_windows(window->gui()).last()->title(), QString("Error"));
        QVERIFY(box.code_edit_box()->text().isEmpty());
    }

    // Enter in the code box applies the code there: the options and the seed follow it, and no
    // job runs with the options that were on screen before.
    void enter_in_the_code_box_applies_it_data() {
        // QtTest runs this function first and then the test of the same name without _data, once
        // per row. The column name has to match the variable given to QFETCH, which looks it up by
        // that text.
        QTest::addColumn<QString>("entry");
        for (const char* layout : layouts) {
            // QtTest stores a streamed C string as a QString, which is the type the column was
            // declared with.
            QTest::newRow(layout) << layout;
        }
    }
    void enter_in_the_code_box_applies_it() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        Settings_box& box = window->settings_box();
        const Widget_handles& h = window->handles();
        // A real image with its paths set gives a wrongly started job something to work on, so
        // that unchanged bytes afterwards mean no job ran.
        QVERIFY(make_sample(window.temp.path()));
        const QString image = window.temp.filePath("image.bin");
        window->set_paths(image, window.temp.filePath("data"));
        const QByteArray untouched = file_bytes(image);
        const std::string code = option_code(unusual_options(), 4294967295u);
        box.code_edit_box()->setFocus(Qt::TabFocusReason);
        type_code(box, QString::fromStdString(code));
        QTest::keyClick(box.code_edit_box(), Qt::Key_Return);
        settle();
        QVERIFY2(shown_windows(window->gui()).isEmpty(), qPrintable(last_box_text(window)));
        QCOMPARE(file_bytes(image), untouched);
        QCOMPARE(h.seed_edit_box->text(), QString("4294967295"));
        QCOMPARE(option_code(read_options(h), 4294967295u), code);
        // Enter must also leave the focus where it was, so the player can go on typing in the box.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box.code_edit_box()));
        // A bad code by Enter: its error, nothing changed, still no job.
        type_code(box, "KRV1-nonsense");
        // Key_Enter is the key on the number pad and Key_Return the main one; between them the two
        // halves of this test cover both.
        QTest::keyClick(box.code_edit_box(), Qt::Key_Enter);
        settle();
        QCOMPARE(last_box_text(window), QString("Not a valid settings code: KRV1-nonsense"));
        // The options of the good code applied before must still be there, not the layout's
        // defaults.
        QCOMPARE(option_code(read_options(h), 4294967295u), code);
        QCOMPARE(file_bytes(image), untouched);
    }

    // The options, the seed box and Write spoiler come back at the next start, in any layout;
    // "Reset options" in the menu gives the layout's defaults, and those come back too.
    void options_come_back_after_a_restart_data() {
        // The first column is the layout in which the options are set, the second the one opened
        // afterwards with the same settings folder.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("same layout") << "randomizer.txt"
                                     << "randomizer.txt";
        QTest::newRow("sidebar to header") << "randomizer1.txt"
                                           << "randomizer2.txt";
        QTest::newRow("header to usual") << "randomizer2.txt"
                                         << "randomizer.txt";
    }
    void options_come_back_after_a_restart() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // This folder is all that the windows share, and so carries the values from one to the
        // next. It is declared ahead of them and outlives them.
        const QTemporaryDir settings;
        // The defaults are read from the second layout, where the reset happens later, by a window
        // that isn't given this test's settings folder. It lives until the end of the statement,
        // long enough for its handles to be read.
        const std::string layout_defaults =
            option_code(read_options(Window(second.toStdString())->handles()), 1);
        std::string defaults_code;
        {
            // The enclosing block destroys this window before the next one opens on the same
            // folder, as quitting and starting again would.
            Window window(first.toStdString(), settings.path());
            const Widget_handles& h = window->handles();
            defaults_code = option_code(read_options(h), 1);
            // As a player does it: clicks, and a seed typed into its box.
            click_mark(choice_button(h, "evolutions", std::size_t(Evolution_choice::chaos)));
            click_mark(choice_button(h, "safety", std::size_t(Safety_choice::off)));
            click_mark(option_check_box(h, "uncatchable"));
            click_mark(h.multiplier_check_box);
            h.multiplier_spin_button->setValue(7);
            click_mark(window->settings_box().spoiler_check_box());
            h.seed_edit_box->setFocus();
            QTest::keyClicks(h.seed_edit_box, "4242");
            // Confirms that the clicks reached their buttons, so that a failure after the restart
            // points at the remembering and not at the input.
            QCOMPARE(read_options(h).safety, Safety_choice::off);
        }
        std::string changed_code;
        {
            Window window(second.toStdString(), settings.path());
            const Widget_handles& h = window->handles();
            const Option_set options = read_options(h);
            QCOMPARE(options.evolutions, Evolution_choice::chaos);
            QCOMPARE(options.safety, Safety_choice::off);
            QVERIFY(options.uncatchable);
            QVERIFY(options.multiplier_enabled);
            QCOMPARE(options.multiplier, 7.0);
            QVERIFY(h.multiplier_spin_button->isEnabled());
            QCOMPARE(options.seed.value_or(0), 4242u);
            QVERIFY(window->settings_box().spoiler_check_box()->isChecked());
            changed_code = option_code(options, 1);
            // Rules out that the second window merely shows the defaults the first one started
            // with.
            QVERIFY(changed_code != defaults_code);

            // Reset options from the menu, by the mouse.
            QAction* reset = window->findChild<QAction*>("actionResetOptions");
            QVERIFY(reset != nullptr);
            QCOMPARE(reset->text(), QString("Reset options"));
            // The action sits directly on the menu bar, so one click at the centre of its
            // rectangle triggers it without opening a menu.
            QTest::mouseClick(h.menu_bar, Qt::LeftButton, {},
                              h.menu_bar->actionGeometry(reset).center());
            QCOMPARE(option_code(read_options(h), 1), layout_defaults);
            QVERIFY(h.seed_edit_box->text().isEmpty());
            QVERIFY(!window->settings_box().spoiler_check_box()->isChecked());
            QVERIFY(!h.multiplier_spin_button->isEnabled());
        }
        // A third start shows that the reset state was remembered too. Had only the widgets been
        // reset, the seed 4242 and the uncatchable option would be back.
        Window window(second.toStdString(), settings.path());
        QVERIFY(window->handles().seed_edit_box->text().isEmpty());
        QVERIFY(!read_options(window->handles()).uncatchable);
        QVERIFY(!window->settings_box().spoiler_check_box()->isChecked());
    }

    // Values that are not the window's own (a hand-edited or older settings file) give way to
    // the layout's defaults, one by one.
    void foreign_remembered_values_are_left_out() {
        const QTemporaryDir settings;
        std::string defaults_code;
        {
            Window window("randomizer.txt", settings.path());
            defaults_code = option_code(read_options(window->handles()), 1);
        }
        {
            // Has to come before the QSettings object is built, so that it opens the storage under
            // this folder, where the next window looks. The scope and both names must match the
            // window's own as well.
            use_settings_folder(settings.path());
            QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "krv-randomizer",
                             "krv-randomizer");
            // The first four values must each leave the default in place: a number where no such
            // choice exists, a word instead of a number, a negative multiplier and a seed with a
            // space in it.
            stored.setValue("options/evolutions", 99);
            stored.setValue("options/safety", "off");
            stored.setValue("options/multiplier", -4);
            stored.setValue("options/seedBox", "12 34");
            // A plain 1 is accepted as true. It is the one value here that takes effect, which
            // shows that the other entries don't cause the whole group to be dropped.
            stored.setValue("options/uncatchable", 1);
        }
        // The QSettings destructor at the end of the block above has written the values out by the
        // time this window reads them.
        Window window("randomizer.txt", settings.path());
        Option_set options = read_options(window->handles());
        QVERIFY(options.uncatchable);
        // Takes the one accepted change back out, so that a single comparison covers the rest
        // against the defaults.
        options.uncatchable = false;
        QCOMPARE(option_code(options, 1), defaults_code);
        QVERIFY(window->handles().seed_edit_box->text().isEmpty());
    }

    // A code pasted in the window and the same code on the command line give the same image;
    // after the job the label shows seed and checksum, the code box the code, Copy gives it, and
    // "Write spoiler" puts the spoiler next to the log.
    void pasted_code_gives_the_image_of_the_command_line() {
        if (!QFile::exists(sample_tool) || !QFile::exists(cli_tool)) {
            QSKIP("krv-sample or krvrand not built");
        }
        Window window;
        const QDir temp(window.temp.path());
        const QString window_image = temp.filePath("window.bin");
        const QString cli_image = temp.filePath("cli.bin");
        const QString data = temp.filePath("data");
        QCOMPARE(run_program(sample_tool, {window_image}), 0);
        QVERIFY(temp.mkdir("data"));
        QCOMPARE(run_program(cli_tool, {"export", "--image", window_image, "--data", data}), 0);
        // Copied after the export and before any randomize job, so that both images start with the
        // same bytes.
        QVERIFY(QFile::copy(window_image, cli_image));

        const Widget_handles& h = window->handles();
        Settings_box& box = window->settings_box();
        Option_set options = unusual_options();
        options.multiplier = 3;
        // Seed 99 goes into the code although the options still hold 4294967295; the seed label
        // checked after the job shows 99.
        const std::string code = option_code(options, 99);
        h.krv_bin_edit_box->setText(window_image);
        h.enemyset_bin_edit_box->setText(data);
        type_code(box, QString::fromStdString(code));
        click(box.apply_button());
        QTest::mouseClick(box.spoiler_check_box(), Qt::LeftButton, {},
                          QPoint(8, box.spoiler_check_box()->height() / 2));
        QVERIFY(box.spoiler_check_box()->isChecked());
        window->run_randomize_action();
        QVERIFY(last_box_text(window).startsWith("Randomizing has been done Successfully"));

        const QString cli_log = temp.filePath("cli.log");
        // Apart from the paths, the code is all the command line gets, so equal images show that
        // it carries the options and the seed completely.
        QCOMPARE(run_program(cli_tool, {"randomize", "--image", cli_image, "--data", data, "--log",
                                        cli_log, "--settings", QString::fromStdString(code)}),
                 0);
        QVERIFY(file_bytes(window_image) == file_bytes(cli_image));
        const QStringList cli_lines = QString::fromUtf8(file_bytes(cli_log)).split('\n');
        // "Checksum: " is 10 characters long, so mid(10) leaves the value itself. If no line
        // matches, value(0) gives an empty string, and the length check after it fails instead of
        // an index going out of range.
        const QString checksum = cli_lines.filter("Checksum: ").value(0).mid(10);
        QCOMPARE(checksum.size(), 8);
        // The label uses no-break spaces after the colons but ordinary ones between its two parts;
        // the seed is cut out below by that difference.
        QCOMPARE(h.seed_label->text(), QString("Seed:\u00A099   Checksum:\u00A0%1").arg(checksum));
        QCOMPARE(box.code_edit_box()->text(), QString::fromStdString(code));
        QCOMPARE(h.seed_label->textInteractionFlags() & Qt::TextSelectableByMouse,
                 Qt::TextSelectableByMouse);
        QVERIFY(!file_bytes(temp.filePath(spoiler_file_name)).isEmpty());
        // The Info box names the spoiler it wrote, on its last line.
        QCOMPARE(last_box_text(window).split('\n').last(),
                 QString("The spoiler is \"%1\".").arg(temp.filePath(spoiler_file_name)));

        // With an empty seed box the clock gives the seed; Copy gives that job's code.
        h.seed_edit_box->clear();
        window->run_randomize_action();
        const QString label = h.seed_label->text();
        // Kept before the box is emptied, so that the code the job put there can be compared with
        // the one Copy gives.
        const QString shown_code = box.code_edit_box()->text();
        box.code_edit_box()->clear();
        click(box.copy_button());
        const QString job_code = box.code_edit_box()->text();
        // Copy has to repeat the seed of the finished job and not take a new one from the clock.
        QCOMPARE(shown_code, job_code);
        // Splitting at ordinary spaces keeps "Seed:", the no-break space and the digits together
        // as the first part. Dropping 6 characters from that leaves the number: for seed 99 the
        // part is 8 characters long and "99" remains.
        const uint32_t seed = label.section(' ', 0, 0).mid(6).toUInt();
        // The options applied from the code are still on screen, so only the seed differs from the
        // first job's code.
        QCOMPARE(job_code.toStdString(), option_code(options, seed));
    }
};

// Gives this file a main of its own, which makes it a separate test program. The moc output for
// the class above has to be included after it.
QTEST_MAIN(Window_settings_test)
#include "test_window_settings.moc"
