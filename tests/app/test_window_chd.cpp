// Disc images in the window: the file dialog's filters, and a CHD job whose progress dialog's
// Cancel stops it with the image untouched.
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "app_test_support.h"

using namespace app_test;

namespace {
const QString sample_tool = tool_path("krv-sample");

}  // namespace

namespace {
// What the progress dialog holds when it first appears.
struct First_frame : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (!shown && dialog != nullptr && event->type() == QEvent::Show) {
            shown = true;
            label = dialog->labelText();
            value = dialog->value();
        }
        return false;
    }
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

    void cancel_in_the_progress_dialog_leaves_the_chd_untouched() {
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

        // Once compressing has begun, a click on the dialog's Cancel button. Meanwhile the
        // dialog's first frame and every later one show a stage and one bar for the whole job.
        bool clicked = false;
        First_frame first;
        qApp->installEventFilter(&first);
        QStringList labels;
        QList<int> values;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = window->findChild<QProgressDialog*>("chdProgressDialog");
            if (clicked || !dialog || !dialog->isVisible()) {
                return;
            }
            if (labels.isEmpty() || labels.last() != dialog->labelText() ||
                values.last() != dialog->value()) {
                labels << dialog->labelText();
                values << dialog->value();
            }
            if (!dialog->labelText().contains("Compressing")) {
                return;
            }
            auto* cancel = dialog->findChild<QPushButton*>();
            if (cancel) {
                clicked = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        poll.start(5);
        click(h.randomize_button);
        poll.stop();
        settle();
        QVERIFY(clicked);
        qApp->removeEventFilter(&first);
        QVERIFY2(first.shown, "no progress dialog");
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
        QVERIFY(window->findChild<QProgressDialog*>("chdProgressDialog") == nullptr);
    }
};

QTEST_MAIN(Window_chd_test)
#include "test_window_chd.moc"
