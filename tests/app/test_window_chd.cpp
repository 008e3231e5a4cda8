// Disc images in the window: the file dialog's filters, and a CHD job whose progress window's
// Cancel stops it with the image untouched.
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "app/chd_progress_dialog.h"
#include "app_test_support.h"

using namespace app_test;

namespace {
// Uses bin_dir, which the support header defines earlier in this same unit, so it is initialized
// by now.
const QString sample_tool = tool_path("krv-sample");

}  // namespace

namespace {
// The frames of the progress window as it draws them: the first when it appears, then one at
// each move of its bar, read from the window's own updates. Once a frame shows compressing,
// a click on its Cancel button, made when the window next lets events through.
struct Progress_frames : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<Child_window*>(watched);
        if (window == nullptr || window->objectName() != chd_progress_name ||
            event->type() != QEvent::Show || shown) {
            return false;
        }
        shown = true;
        first_label = progress_text(*window);
        first_value = progress_value(*window);
        inside_main_window = !window->isWindow() && window->window()->inherits("Main_window");
        record(*window);
        QObject::connect(window->findChild<QProgressBar*>(), &QProgressBar::valueChanged, window,
                         [this, window] { record(*window); });
        return false;
    }
    void record(Child_window& window) {
        if (clicked) {
            return;
        }
        labels << progress_text(window);
        values << progress_value(window);
        if (!labels.last().contains("Compressing")) {
            return;
        }
        auto* cancel = window.findChild<QPushButton*>("chdProgressCancel");
        if (cancel != nullptr) {
            clicked = true;
            QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
        }
    }
    bool inside_main_window = false;
    bool shown = false;
    bool clicked = false;
    QString first_label;
    int first_value = -1;
    QStringList labels;
    QList<int> values;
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
        Progress_frames frames;
        qApp->installEventFilter(&frames);
        click(h.randomize_button);
        settle();
        qApp->removeEventFilter(&frames);
        const QStringList& labels = frames.labels;
        const QList<int>& values = frames.values;
        QVERIFY2(frames.clicked, qPrintable(labels.join(" | ") + " / " + last_box_text(window)));
        QVERIFY2(frames.shown, "no progress window");
        QVERIFY(frames.inside_main_window);
        QVERIFY2(frames.first_label.startsWith("chdman: Extracting (step 1 of 3)"),
                 qPrintable(frames.first_label));
        QVERIFY(frames.first_value >= 0);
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
