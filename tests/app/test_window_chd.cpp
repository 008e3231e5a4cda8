// Disc images in the window: the file dialog's filters, and a CHD job whose progress window's
// Cancel stops it with the image untouched.
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "app/chd_progress_dialog.h"
#include "app_test_support.h"

using namespace app_test;

namespace {
const QString sample_tool = tool_path("krv-sample");

}  // namespace

namespace {
// What the progress window holds when it first appears, and that it is a child window of the
// main window like the other boxes, not a window of its own.
struct First_frame : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<Child_window*>(watched);
        if (!shown && window != nullptr && window->objectName() == chd_progress_name &&
            event->type() == QEvent::Show) {
            shown = true;
            label = progress_text(*window);
            value = progress_value(*window);
            inside_main_window = !window->isWindow() && window->window()->inherits("Main_window");
        }
        return false;
    }
    bool inside_main_window = false;
    bool shown = false;
    QString label;
    int value = -1;
};
}  // namespace

class Window_chd_test : public QObject {
    Q_OBJECT
  private slots:
    void image_dialog_offers_disc_images_and_all_files() {
        Window window;
        click(window->handles().image_dialog_button);
        auto* dialog = window->gui().findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->nameFilters(),
                 QStringList({"Disc images (*.bin *.img *.chd *.ccd *.cue)", "All files (*)"}));
        QCOMPARE(dialog->selectedNameFilter(),
                 QString("Disc images (*.bin *.img *.chd *.ccd *.cue)"));
        click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
        settle();
    }

    void cancel_in_the_progress_window_leaves_the_chd_untouched() {
        const QString chdman = QStandardPaths::findExecutable("chdman");
        if (chdman.isEmpty() || !QFile::exists(sample_tool)) {
            QSKIP("chdman or krv-sample missing");
        }
        Window window;
        const QDir temp(window.temp.path());
        QVERIFY(temp.mkdir("source") && temp.mkdir("images") && temp.mkdir("data"));
        QCOMPARE(run_program(sample_tool, {temp.filePath("source/disc.bin"), "--cue"}), 0);
        const QString chd = temp.filePath("images/disc.chd");
        QCOMPARE(
            run_program(chdman, {"createcd", "-i", temp.filePath("source/disc.cue"), "-o", chd}),
            0);

        const Widget_handles& h = window->handles();
        h.krv_bin_edit_box->setText(chd);
        h.enemyset_bin_edit_box->setText(temp.filePath("data"));
        click(h.image_dialog_button);
        click(window->gui().findChild<QFileDialog*>()->findChild<QDialogButtonBox*>()->button(
            QDialogButtonBox::Cancel));
        settle();
        click(h.export_button);
        QCOMPARE(last_box_text(window), QString("The file has been exported Successfully"));
        const QByteArray original = file_bytes(chd);

        // Once compressing has begun, a click on the window's Cancel button. Meanwhile the
        // window's first frame and every later one show a stage and one bar for the whole job.
        bool clicked = false;
        First_frame first;
        qApp->installEventFilter(&first);
        QStringList labels;
        QList<int> values;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The export's window may linger hidden until the loop deletes it.
            Child_window* progress = nullptr;
            for (Child_window* shown : shown_windows(window->gui())) {
                progress = shown->objectName() == chd_progress_name ? shown : progress;
            }
            if (clicked || progress == nullptr) {
                return;
            }
            if (labels.isEmpty() || labels.last() != progress_text(*progress) ||
                values.last() != progress_value(*progress)) {
                labels << progress_text(*progress);
                values << progress_value(*progress);
            }
            if (!progress_text(*progress).contains("Compressing")) {
                return;
            }
            auto* cancel = progress->findChild<QPushButton*>("chdProgressCancel");
            if (cancel) {
                clicked = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        poll.start(5);
        click(h.randomize_button);
        poll.stop();
        settle();
        QVERIFY2(clicked, qPrintable(labels.join(" | ") + " / " + last_box_text(window)));
        qApp->removeEventFilter(&first);
        QVERIFY2(first.shown, "no progress window");
        QVERIFY(first.inside_main_window);
        QVERIFY2(first.label.startsWith("chdman: Extracting (step 1 of 3)"),
                 qPrintable(first.label));
        QVERIFY(first.value >= 0);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY2(labels.last().startsWith("chdman: Compressing (step 2 of 3)"),
                 qPrintable(labels.join(" | ")));
        // The tracks written out lie behind on the one bar by then.
        QVERIFY(labels.filter("Extracting (step 1 of 3)").size() >= 1);
        QVERIFY(values.last() >= values.first() && values.last() >= 250);
        QCOMPARE(last_box_text(window),
                 QString("The job was cancelled; \"%1\" was not changed.").arg(chd));
        // A Cancel is news, not an error.
        QCOMPARE(shown_windows(window->gui()).last()->title(), QString("Info"));
        QCOMPARE(message_box_kind(*shown_windows(window->gui()).last()), Box_kind::info);
        QCOMPARE(file_bytes(chd), original);
        QCOMPARE(QDir(temp.filePath("images"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"disc.chd"}));
        settle();
        QVERIFY(window->gui().findChild<Child_window*>(chd_progress_name) == nullptr);
        // The keyboard is in the box that tells of the Cancel.
        QVERIFY(shown_windows(window->gui()).last()->isAncestorOf(QApplication::focusWidget()));
    }
};

QTEST_MAIN(Window_chd_test)
#include "test_window_chd.moc"
