// Start-up: layout choice, handles in every layout, the guard's messages, pictures, frame and
// tool tips.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QtTest>
#include <map>
#include <sstream>

#include "app/layout_choice.h"
#include "app/option_reader.h"
#include "app/startup.h"
#include "app/startup_failure_box.h"
#include "app/tool_tips.h"
#include "app/widget_handles.h"
#include "app_test_support.h"
#include "jobs/option_table.h"

using namespace app_test;

// Checks program start-up from the layout choice to the finished window, through Qt Test slots
// that work on a window built in the test, on start_up directly, or on the real program run as a
// child process. A slot whose name ends in _data fills a table, and Qt Test then runs the slot of
// the same name once per row; QFETCH must use the column names and types declared there. Failure
// tests write an altered pack into a temporary directory and select it with use_pack before
// start_up reads it. A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines
// may rely on earlier checks.
class Window_startup_test : public QObject {
    Q_OBJECT
  private slots:
    // In the row names, r is the remainder of the time divided by 20. Without arguments, 0 and 1
    // expect the first alternate, 2 the second, and the sampled others the usual layout: 1002
    // leaves 2, while 1019 leaves 19.
    void layout_choice_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("layout");
        const QString usual = main_layout;
        const QString first = first_alternate_layout;
        const QString second = second_alternate_layout;
        QTest::newRow("r=0") << QStringList{} << qint64(1000) << first;
        QTest::newRow("r=1") << QStringList{} << qint64(1001) << first;
        QTest::newRow("r=2") << QStringList{} << qint64(1002) << second;
        QTest::newRow("r=3") << QStringList{} << qint64(1003) << usual;
        QTest::newRow("r=19") << QStringList{} << qint64(1019) << usual;
        // A remainder keeps the sign of the dividend in C++: -3 % 20 is -3, which matches none of
        // 0, 1 and 2. In the next row -40 % 20 is 0, so it counts like 1000.
        QTest::newRow("negative remainder") << QStringList{} << qint64(-3) << usual;
        QTest::newRow("negative multiple of 20") << QStringList{} << qint64(-40) << first;
        // The time is chosen so that the argument must decide: 1005 leaves 5, which by the clock
        // alone would give the usual layout. The next row does the same with 1002, which would
        // give the second alternate.
        QTest::newRow("-b alone") << QStringList{"-b"} << qint64(1005) << first;
        QTest::newRow("-b at r=2") << QStringList{"-b"} << qint64(1002) << first;
        // A further argument after -b hands the choice back to the clock, so 5 gives the usual
        // layout and 2 the second alternate.
        QTest::newRow("-b and more, clock") << QStringList{"-b", "x"} << qint64(1005) << usual;
        QTest::newRow("-b and more, r=2") << QStringList{"-b", "x"} << qint64(1002) << second;
        QTest::newRow("other argument") << QStringList{"-c"} << qint64(1001) << first;
        // An upper-case -B is not taken for -b: 1009 leaves 9, and the clock's answer, the usual
        // layout, stands.
        QTest::newRow("other argument r=9") << QStringList{"-B"} << qint64(1009) << usual;
    }
    void layout_choice() {
        QFETCH(QStringList, arguments);
        QFETCH(qint64, now);
        QFETCH(QString, layout);
        std::vector<std::string> args;
        for (const QString& argument : arguments) {
            args.push_back(argument.toStdString());
        }
        QCOMPARE(QString::fromStdString(choose_layout(args, now)), layout);
    }

    void handles_in_every_layout_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("usual") << QString(main_layout);
        QTest::newRow("first alternate") << QString(first_alternate_layout);
        QTest::newRow("second alternate") << QString(second_alternate_layout);
    }
    // Builds a real window from one layout and compares each handle with the object name the
    // layout must give it. A widget renamed in just one of the three layouts therefore fails in
    // that layout's row.
    void handles_in_every_layout() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        // The reference points into the window's own data, so it is valid only while the window
        // lives.
        const Widget_handles& h = window->handles();
        const std::vector<std::pair<QObject*, const char*>> expected{
            {h.export_button, "Button1"},
            {h.import_button, "Button2"},
            {h.randomize_button, "Button4"},
            {h.krv_bin_edit_box, "EditBox1"},
            {h.enemyset_bin_edit_box, "EditBox2"},
            {h.multiplier_check_box, "multiplierCheckBox"},
            {h.multiplier_edit_box, "multiplierEditBox"},
            {h.multiplier_spin_button, "multiplierSpinButton"},
            {h.image_dialog_button, "Button5"},
            {h.folder_dialog_button, "Button6"},
            {h.menu_bar, "MenuBar"},
            {h.seed_edit_box, "seedEditBox"},
            {h.seed_label, "seedLabel"},
            {h.output_combo_box, "outputComboBox"},
        };
        for (const auto& [handle, name] : expected) {
            // The null check comes first because the next line dereferences the handle; the name
            // is printed on failure to show which one is absent.
            QVERIFY2(handle != nullptr, name);
            QCOMPARE(handle->objectName(), QString::fromLatin1(name));
        }
        // Every option widget under the name the option table gives it.
        QCOMPARE(h.options.size(), option_table().size());
        int option_widgets = 0;
        for (const Option_row& row : option_table()) {
            // A row's index is its position in the handles' options, so the size check above must
            // pass before this lookup is sound.
            const Option_widgets& widgets = h.options[row.index];
            QCOMPARE(widgets.buttons.size(), row.choices.size());
            for (std::size_t i = 0; i < row.choices.size(); ++i) {
                const char* name = row.choices[i].widget;
                // A choice may have no widget in the window. Its button must then be null, yet it
                // still takes a place in the list, so that button i keeps belonging to choice i.
                QCOMPARE(widgets.buttons[i] != nullptr, name != nullptr);
                if (name != nullptr) {
                    QCOMPARE(widgets.buttons[i]->objectName(), QString::fromLatin1(name));
                    ++option_widgets;
                }
            }
            // An option shown by a single widget, such as a check box, uses this field instead of
            // the button list. It too must be null exactly when the table names no widget.
            QCOMPARE(widgets.widget != nullptr, row.widget != nullptr);
            if (row.widget != nullptr) {
                QCOMPARE(widgets.widget->objectName(), QString::fromLatin1(row.widget));
                ++option_widgets;
            }
        }
        // 18 radio buttons, 4 check boxes, the spin button and the seed box.
        QCOMPARE(option_widgets, 24);
        // Three widgets are reachable both by a named handle and through the options. Both ways
        // must lead to the same object, or code using one would miss what the user entered in the
        // other.
        QCOMPARE(h.options[option_row("multiplier_enabled").index].widget,
                 static_cast<QWidget*>(h.multiplier_check_box));
        QCOMPARE(h.options[option_row("multiplier").index].widget,
                 static_cast<QWidget*>(h.multiplier_spin_button));
        QCOMPARE(h.options[option_row("seed").index].widget,
                 static_cast<QWidget*>(h.seed_edit_box));
        // The types the handles are declared with.
        QCOMPARE(h.randomize_button->metaObject()->className(), "QPushButton");
        QCOMPARE(h.multiplier_spin_button->metaObject()->className(), "QDoubleSpinBox");
        QCOMPARE(h.menu_bar->metaObject()->className(), "QMenuBar");
        QVERIFY(window->gui().isAncestorOf(h.randomize_button));
    }

    // The layouts start with the command line's defaults.
    void initial_options_in_every_layout_data() { handles_in_every_layout_data(); }
    // Checks the defaults twice: once as read_options reports them, then on the widgets
    // themselves. The second pass also catches a wrong initial state that the reader might turn
    // into a default.
    void initial_options_in_every_layout() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        const Option_set read = read_options(window->handles());
        QVERIFY(read == Option_set{});
        // The `checked` properties themselves: exactly the defaults' buttons and boxes.
        const Widget_handles& h = window->handles();
        for (const Option_row& row : option_table()) {
            // For an option with buttons the default is the position of a choice. If the default
            // is 2, button 2 must be checked and the others not; if choice 2 has no widget, every
            // button the row does have must be unchecked.
            const uint64_t initial = default_value(row);
            const Option_widgets& widgets = h.options[row.index];
            for (std::size_t i = 0; i < widgets.buttons.size(); ++i) {
                if (widgets.buttons[i] != nullptr) {
                    QVERIFY2(widgets.buttons[i]->isChecked() == (i == initial), row.field);
                }
            }
            // A flag has one check box rather than a button per choice, and its default of 1 means
            // checked.
            if (row.kind == Option_kind::flag) {
                QVERIFY2(option_check_box(h, row.field)->isChecked() == (initial == 1), row.field);
            }
        }
    }

    void seed_box_data() {
        QTest::addColumn<QString>("text");
        // The column is 64 bits wide so that it can hold the largest 32-bit seed, 4294967295,
        // beside the two negative markers.
        QTest::addColumn<qint64>("seed");  // -1: none, -2: rejected
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("spaces") << "  " << qint64(-1);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("padded") << " 1234 " << qint64(1234);
        QTest::newRow("largest") << "4294967295" << qint64(4294967295);
        QTest::newRow("too large") << "4294967296" << qint64(-2);
        // The text -1 expects the rejected marker -2; it must not be confused with the marker -1,
        // which stands for an empty box.
        QTest::newRow("negative") << "-1" << qint64(-2);
        QTest::newRow("plus sign") << "+5" << qint64(-2);
        QTest::newRow("letters") << "12a" << qint64(-2);
    }
    // An empty box and a bad one are told apart by how parse_seed ends: it returns no value for
    // the first and throws for the second.
    void seed_box() {
        QFETCH(QString, text);
        QFETCH(qint64, seed);
        try {
            const std::optional<uint32_t> parsed = parse_seed(text);
            // Reached only when nothing was thrown, so a row that expects a rejection fails here.
            QVERIFY(seed != -2);
            QCOMPARE(parsed.has_value(), seed >= 0);
            if (parsed) {
                QCOMPARE(qint64(*parsed), seed);
            }
        } catch (const std::runtime_error& error) {
            // An exception in a row that expects a number or an empty box fails on this
            // comparison, because its seed is not -2.
            QCOMPARE(seed, qint64(-2));
            QCOMPARE(QString(error.what()), QString(bad_seed_message));
        }
    }

    // Each row changes one piece of text in one pack entry. A message ending in a newline is the
    // whole expected output; one without, like the parser's, is only its beginning, since the rest
    // is the parser's own wording.
    void guard_messages_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        const QString missing = "Layout randomizer.txt lacks widget ";
        QTest::newRow("button missing") << "randomizer.txt"
                                        << R"(name="Button4")"
                                        << R"(name="Button4Gone")" << missing + "Button4\n";
        // The name stays and only the class changes, yet the message is the same as for a missing
        // widget: a handle needs both the right name and the right type.
        QTest::newRow("button of another type")
            << "randomizer.txt"
            << R"(<widget class="QPushButton" name="Button4">)"
            << R"(<widget class="QLabel" name="Button4">)" << missing + "Button4\n";
        QTest::newRow("heading missing") << "randomizer.txt"
                                         << R"(name="Label5")"
                                         << R"(name="Label5Gone")" << missing + "Label5\n";
        QTest::newRow("output choice missing")
            << "randomizer.txt"
            << R"(name="outputComboBox")"
            << R"(name="outputBox")" << missing + "outputComboBox\n";
        QTest::newRow("output choice of another type")
            << "randomizer.txt"
            << R"(<widget class="QComboBox" name="outputComboBox">)"
            << R"(<widget class="QLineEdit" name="outputComboBox">)"
            << missing + "outputComboBox\n";
        QTest::newRow("seed box missing") << "randomizer.txt"
                                          << R"(name="seedEditBox")"
                                          << R"(name="seedBox")" << missing + "seedEditBox\n";
        QTest::newRow("layout that does not parse") << "randomizer.txt"
                                                    << "<ui version"
                                                    << "<<ui version"
                                                    << "GUI Exception: ";
        QTest::newRow("picture missing from the pack") << "randomizer.txt"
                                                       << "banner.png"
                                                       << "nowhere.png"
                                                       << "not found\n";
        // An empty search text marks the row that leaves the whole entry out of the pack instead
        // of editing it.
        QTest::newRow("layout missing from the pack") << "randomizer2.txt"
                                                      << ""
                                                      << ""
                                                      << "not found\n";
    }
    void guard_messages() {
        QFETCH(QString, entry);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QByteArray layout = source_entry(entry.toStdString());
        std::map<std::string, QByteArray> changes;
        if (from.isEmpty()) {
            changes[entry.toStdString()] = QByteArray();  // left out
        } else {
            // Without this check, a layout in which the searched text no longer occurs would go
            // into the pack unchanged, and the row would no longer test the damage it describes.
            QVERIFY(layout.contains(from.toUtf8()));
            // The replacement covers every occurrence of the text. The closing quote in patterns
            // such as name="Button4" keeps longer names with the same beginning out of it.
            changes[entry.toStdString()] = layout.replace(from.toUtf8(), to.toUtf8());
        }
        // The pack has to be in place before start_up, which reads the layout from it.
        use_pack(make_pack(dir, changes));
        Texture_loader textures;
        std::ostringstream out;
        // A null window reports the failure to the caller, while the reason goes to the stream.
        QVERIFY(start_up(entry.toStdString(), textures, out) == nullptr);
        QVERIFY2(QString::fromStdString(out.str()).startsWith(message), out.str().c_str());
        if (message.endsWith('\n')) {
            QCOMPARE(QString::fromStdString(out.str()), message);
        }
    }

    // Empty bytes leave the entry out of the pack, other bytes replace its content. A missing icon
    // stops the start, but an icon that cannot be decoded is tolerated, unlike a layout picture in
    // the same state.
    void pictures_and_icon_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("icon missing") << "icon.png" << QByteArray() << "not found\n";
        QTest::newRow("icon that does not decode")
            << "icon.png" << QByteArray("not a picture") << "";
        QTest::newRow("picture that does not decode")
            << "banner.png" << QByteArray("not a picture")
            << "GUI Exception: Failed to load 'banner.png'\n";
    }
    void pictures_and_icon() {
        QFETCH(QString, entry);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        use_pack(make_pack(dir, {{entry.toStdString(), bytes}}));
        Texture_loader textures;
        std::ostringstream out;
        // Declared after the textures and the directory, so the window is destroyed before them.
        const auto window = start_up(main_layout, textures, out);
        QCOMPARE(QString::fromStdString(out.str()), message);
        // A window and a message exclude each other: the row with an empty message must yield a
        // window, the other two must not.
        QCOMPARE(window != nullptr, message.isEmpty());
    }

    // A player who starts the program from a desktop has no console: the message is shown.
    void a_startup_failure_shows_a_box() {
        // The caller owns the box. It is still queried after it has been closed, so it must not
        // delete itself on closing.
        const std::unique_ptr<QMessageBox> box(show_startup_failure_box("not found\n"));
        QVERIFY(box->isVisible());
        // The message carries a newline for the console; the box shows it without one.
        QCOMPARE(box->text(), QString("not found"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QApplication::setActiveWindow(box.get());
        // The key goes to the focused widget, normally the box's button, or to the box itself when
        // nothing has the focus. Return must close it, so a player needs no mouse.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.get(),
                        Qt::Key_Return);
        QVERIFY(!box->isVisible());
    }

    // The real program with a damaged pack beside it: the message on standard output, status
    // 1, and a box on screen (its picture, taken by the program itself).
    void the_program_shows_its_startup_failure() {
        QTemporaryDir dir;
        // The program is copied beside the damaged pack so that it finds this one and not the pack
        // of the build directory.
        const QString program = dir.filePath("krv-randomizer");
        QVERIFY(
            QFile::copy(QString::fromStdString((bin_dir / "krv-randomizer").string()), program));
        QVERIFY(QDir(dir.path()).mkdir("Resources"));
        QFile pack(dir.filePath("Resources/randomizer.dat"));
        QVERIFY(pack.open(QIODevice::WriteOnly));
        pack.write("not a pack at all");
        // Closing writes the buffered bytes to disk; both start_up here and the child process read
        // the file afterwards.
        pack.close();
        use_pack(pack.fileName().toStdString());
        Texture_loader textures;
        std::ostringstream expected;
        // The same start-up runs in this process first, and its output becomes the expected text.
        // The test thus compares the two without fixing the wording.
        QVERIFY(start_up(main_layout, textures, expected) == nullptr);
        QVERIFY(!expected.str().empty());

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Settings are looked up in the temporary directory, so those of the user running the
        // tests neither influence the run nor get changed.
        environment.insert("XDG_CONFIG_HOME", dir.path());
        // Fixes the layout, which would otherwise depend on the time of the run.
        environment.insert("KRV_LAYOUT", main_layout);
        environment.insert("KRV_SCREENSHOT", dir.filePath("box.png"));
        process.setProcessEnvironment(environment);
        process.start(program, {});
        // There is no time limit, so the program must end by itself; the call also returns false
        // if it could not be started.
        QVERIFY(process.waitForFinished(-1));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
                 QString::fromStdString(expected.str()));
        const QImage box(dir.filePath("box.png"));
        QVERIFY(!box.isNull());
        QVERIFY(box.width() < 775);  // the box, not a main window
    }

    // At any scale the whole window is on a screen it can fit: shown smaller when the screen's
    // area is too small at that scale, at the scale given otherwise.
    void the_window_fits_the_screen_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("fits_as_given");
        // The window needs 775 x 530 units. 1280 x 900 pixels at scale 2 offer only 640 x 450, and
        // 1024 x 600 at 1.25 offer about 819 x 480, too low. 3840 x 2160 at 2 offer 1920 x 1080,
        // which is enough.
        QTest::newRow("1280 x 900 at 2") << 1280 << 900 << "2" << false;
        QTest::newRow("1024 x 600 at 1.25") << 1024 << 600 << "1.25" << false;
        QTest::newRow("1280 x 900 at 1") << 1280 << 900 << "1" << true;
        QTest::newRow("3840 x 2160 at 2") << 3840 << 2160 << "2" << true;
    }
    void the_window_fits_the_screen() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, scale);
        QFETCH(bool, fits_as_given);
        QTemporaryDir dir;
        QFile screen(dir.filePath("screen.json"));
        QVERIFY(screen.open(QIODevice::WriteOnly));
        // Describes a single screen to Qt's offscreen platform. Equal logical and base DPI and a
        // device pixel ratio of 1 leave QT_SCALE_FACTOR as the sole source of scaling.
        screen.write(QString(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, )"
                             R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(width)
                         .arg(height)
                         .toUtf8());
        screen.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName());
        environment.insert("QT_SCALE_FACTOR", scale);
        environment.insert("XDG_CONFIG_HOME", dir.path());
        environment.insert("KRV_GEOMETRY_EXIT", "1");
        process.setProcessEnvironment(environment);
        process.start(tool_path("krv-randomizer"), {});
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitCode(), 0);
        // The program prints lines of a key followed by numbers. They are collected per key, so a
        // key printed twice would gather eight numbers and fail the size checks below.
        std::map<QString, QList<double>> seen;
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            QStringList words = line.split(' ', Qt::SkipEmptyParts);
            if (!words.isEmpty()) {
                const QString key = words.takeFirst();
                for (const QString& word : words) {
                    seen[key].append(word.toDouble());
                }
            }
        }
        // A key that was never printed yields an empty list here, so these checks also protect the
        // indexing in rect.
        QCOMPARE(seen["window-frame"].size(), 4);
        QCOMPARE(seen["screen-available"].size(), 4);
        const auto rect = [](const QList<double>& v) { return QRectF(v[0], v[1], v[2], v[3]); };
        const QRectF frame = rect(seen["window-frame"]);
        const QRectF available = rect(seen["screen-available"]);
        QVERIFY2(available.contains(frame), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())
                                                           .arg(available.width())
                                                           .arg(available.height())));
        // The layout is never cut: the window keeps its size in its own pixels.
        QVERIFY(frame.width() >= 775 && frame.height() >= 530);
        // The ratio the program really ran with. It equals the requested scale when the window
        // fits as given, and must differ from it when the window had to be shown smaller.
        const double ratio = seen["device-pixel-ratio"].value(0);
        QCOMPARE(qFuzzyCompare(ratio, scale.toDouble()), fits_as_given);
        // The frame is in scaled units, the screen's size in pixels, hence the multiplication.
        // With a frame at least 775 x 530, a 1280 x 900 screen allows a ratio of at most about
        // 1.65, not the 2 asked for.
        QVERIFY(frame.right() * ratio <= width && frame.bottom() * ratio <= height);
    }

    void pictures_come_from_the_pack() {
        Window window(main_layout);
        auto* banner = window->gui().findChild<QLabel*>("bannerLabel");
        QVERIFY(banner != nullptr);
        QVERIFY(!banner->pixmap().isNull());
        // Loaded while the pack is still available; this copy is what the cached picture is
        // compared with after the pack is gone.
        const QImage picture = window.textures.customTextureLoader("banner.png");
        QCOMPARE(picture.format(), QImage::Format_RGBA8888);
        QCOMPARE(banner->pixmap().size(), picture.size());
        // Served from the cache afterwards, even once the pack is gone.
        Resource::reset_for_tests();
        Resource::set_pack_path("/nonexistent/randomizer.dat");
        QCOMPARE(window.textures.customTextureLoader("banner.png"), picture);
        QVERIFY(!window->windowIcon().isNull());
    }

    void window_frame() {
        Window window;
        QCOMPARE(window->windowTitle(), QString("KRV Randomizer"));
        QCOMPARE(window->size(), QSize(775, 530));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->palette().color(QPalette::Window), QColor(230, 230, 230));
    }

    // Covers headings as well as buttons and boxes, since a tip can sit on a label too. Adjacent
    // string pieces join into one text, so the space at the end of a piece is part of the expected
    // tip.
    void tool_tips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("RadioButton2") << "RadioButton2"
                                      << "A rookie can be randomized into a mega";
        QTest::newRow("RadioButton3") << "RadioButton3"
                                      << "A rookie can have mega techs.";
        QTest::newRow("RadioButton5")
            << "RadioButton5"
            << "Randomize models only within the same type (Vaccine, Virus, Data) of the original "
               "model";
        QTest::newRow("RadioButton15") << "RadioButton15"
                                       << "Randomize vexolutions within all possible options (a "
                                          "rookie can vexolve into a mega)";
        QTest::newRow("uncatchableCheckBox") << "uncatchableCheckBox"
                                             << "Add uncatchable/hidden vexlings to the pool?";
        QTest::newRow("vanillaYesRadioButton")
            << "vanillaYesRadioButton"
            << "Make sure the necessary vexling for progression (shellark, dragwing, tuskseal and "
               "armorox) appear on their original locations?";
        QTest::newRow("Label6") << "Label6"
                                << "Randomize the innate techs (the one learned when leveling up)?";
        QTest::newRow("Label8") << "Label8"
                                << "Randomize the vexolutions?";
    }
    void tool_tips() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Window window;
        auto* widget = window->gui().findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->toolTip(), text);
        // The delay, in milliseconds, is asked of the style the widget itself uses, with the
        // widget passed along, so the check covers what applies to that widget.
        QCOMPARE(widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, widget), 200);
        QCOMPARE(window->styleSheet(), QString(tool_tip_style_sheet));
        QVERIFY(window->styleSheet().contains("rgb(192, 216, 222)"));
    }
};

// Supplies main, which creates the application object the widgets need and runs the slots. The
// class is declared in a .cpp file, so the generated code for Q_OBJECT has to be included after
// it.
QTEST_MAIN(Window_startup_test)
#include "test_window_startup.moc"
