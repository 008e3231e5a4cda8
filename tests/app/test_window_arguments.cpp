// The image a file manager passes on the command line lands in the image box.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/image_argument.h"
#include "app/widget_handles.h"
#include "app_test_support.h"

using namespace app_test;

// Each row is checked twice: image_argument's result alone, then the text that preset_image leaves
// in the image box of a real window.
class Window_arguments_test : public QObject {
    Q_OBJECT
  private slots:
    // An empty image column means that no image is expected from the arguments.
    void image_argument_is_the_one_plain_argument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("image");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("layout switch") << QStringList{"-b"} << QString();
        QTest::newRow("other dash option") << QStringList{"--help"} << QString();
        QTest::newRow("empty") << QStringList{""} << QString();
        // Two plain arguments leave it open which is meant, so neither is taken.
        QTest::newRow("two") << QStringList{"a.bin", "b.bin"} << QString();
        QTest::newRow("a path") << QStringList{"/home/p/Korvane (E).bin"}
                                << QString("/home/p/Korvane (E).bin");
        // The name passes through UTF-8 on its way to std::string and back, so it must come out
        // unchanged.
        QTest::newRow("not ASCII")
            << QStringList{"/tmp/körvane.cue"} << QString("/tmp/körvane.cue");
    }
    void image_argument_is_the_one_plain_argument() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, image);
        std::vector<std::string> list;
        for (const QString& argument : arguments) {
            list.push_back(argument.toStdString());
        }
        const auto found = image_argument(list);
        // The empty column stands for "no value", so an optional that holds an empty string fails
        // here.
        QCOMPARE(found.has_value(), !image.isEmpty());
        if (found) {
            QCOMPARE(QString::fromStdString(*found), image);
        }

        Window window;
        // For the rows without an image this call must leave the box empty.
        preset_image(window->handles(), list);
        QCOMPARE(window->handles().krv_bin_edit_box->text(), image);
        // No folder yet: the action rule keeps every button off.
        QVERIFY(!window->handles().randomize_button->isEnabled());
        QVERIFY(!window->handles().import_button->isEnabled());
        QVERIFY(!window->handles().export_button->isEnabled());
    }
};

QTEST_MAIN(Window_arguments_test)
#include "test_window_arguments.moc"
