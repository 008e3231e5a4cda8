// How the window looks in each layout: widgets inside their panels without overlaps, reading
// order for Tab, focus marks, contrast of disabled widgets, tool tips, and the message boxes.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>

#include "app_test_support.h"

using namespace app_test;

namespace {
void add_layout_rows() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("usual") << "randomizer.txt";
    QTest::newRow("sidebar") << "randomizer1.txt";
    QTest::newRow("header") << "randomizer2.txt";
}

bool is_panel(const QWidget& widget) {
    return QString(widget.metaObject()->className()) == "QFrame" &&
           !widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Every direct child inside parent's rectangle and apart from its siblings; panels inside
// are checked the same way.
void check_panel(const QWidget& panel, QStringList& faults) {
    const auto children = panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < children.size(); ++i) {
        const QWidget& a = *children[i];
        if (!panel.rect().contains(a.geometry())) {
            faults << a.objectName() + " outside " + panel.objectName();
        }
        for (int j = i + 1; j < children.size(); ++j) {
            if (a.geometry().intersects(children[j]->geometry())) {
                faults << a.objectName() + " overlaps " + children[j]->objectName();
            }
        }
        // Option and button texts are never cut off.
        if (qobject_cast<const QAbstractButton*>(&a) != nullptr &&
            a.sizeHint().width() > a.width()) {
            faults << a.objectName() + " too narrow for its text";
        }
        if (is_panel(a)) {
            check_panel(a, faults);
        }
    }
}

double luminance(QRgb colour) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text of widget against its background, as drawn in the window: the
// commonest colour inside its border is the background, the pixel furthest from it the text.
double text_contrast(Window& window, QWidget& widget) {
    const QImage picture = window->grab().toImage();
    const QRect area = QRect(widget.mapTo(window.window.get(), QPoint(0, 0)), widget.size())
                           .adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrast(colour, background));
    }
    return best;
}

QImage picture_of(Window& window, QWidget& widget) {
    const QRect area(widget.mapTo(window.window.get(), QPoint(0, 0)), widget.size());
    return window->grab(area).toImage();
}

int changed_pixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q));
            changed += distance > 90 ? 1 : 0;
        }
    }
    return changed;
}

// The lines the box's text falls into at the label's width.
QStringList shown_lines(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        lines << label.text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// Tab order by reading order: panels column by column, each from top to bottom. Tab enters a
// radio group once, at its first button; the multiplier's field joins in once the multiplier
// is switched on.
const QStringList paths{"EditBox1", "Button5", "EditBox2", "Button6"};
const QString model = "RadioButton6";
const QString creatures = "RadioButton2";
const QString techniques = "RadioButton3";
const QString innate = "RadioButton10";
const QString evolutions = "RadioButton13";
const QString safety = "safetyNoRadioButton";
const QStringList extras{"domainMusicCheckBox", "techAnimationCheckBox", "uncatchableCheckBox",
                         "multiplierCheckBox"};
const QStringList actions{"Button1", "Button2", "Button4"};
const QStringList settings_code{"settingsCodeEditBox", "settingsCopyButton", "settingsApplyButton"};
const QString spoiler = "spoilerCheckBox";
const std::map<QString, QStringList> reading_order{
    {"randomizer.txt",
     paths + QStringList{model, creatures, techniques, innate, evolutions, "seedEditBox", safety} +
         extras + QStringList{spoiler, "Button1", "Button2"} + settings_code +
         QStringList{"Button4"}},
    {"randomizer1.txt", QStringList{"Button4", "Button1", "Button2"} + settings_code +
                            QStringList{"seedEditBox"} + paths +
                            QStringList{model, creatures, techniques, innate, evolutions, safety} +
                            extras + QStringList{spoiler}},
    {"randomizer2.txt", actions + paths +
                            QStringList{creatures, techniques, innate, model, safety, evolutions} +
                            extras + QStringList{spoiler, "seedEditBox"} + settings_code},
};
}  // namespace

class Window_looks_test : public QObject {
    Q_OBJECT
  private slots:
    void widgets_lie_inside_their_panels_data() { add_layout_rows(); }
    void widgets_lie_inside_their_panels() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        // Long paths in the boxes change nothing about where the widgets are.
        window->set_paths(QString(300, 'i'), QString(300, 'W'));
        QWidget* form = window->gui().findChild<QWidget*>("MainLayout");
        QVERIFY(form != nullptr);
        QStringList faults;
        QList<QWidget*> panels;
        for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (is_panel(*child)) {
                panels << child;
                check_panel(*child, faults);
            }
        }
        QVERIFY(panels.size() >= 8);
        for (int i = 0; i < panels.size(); ++i) {
            if (!form->rect().contains(panels[i]->geometry())) {
                faults << panels[i]->objectName() + " outside the window";
            }
            for (int j = i + 1; j < panels.size(); ++j) {
                if (panels[i]->geometry().intersects(panels[j]->geometry())) {
                    faults << panels[i]->objectName() + " overlaps " + panels[j]->objectName();
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    void tab_follows_reading_order_data() { add_layout_rows(); }
    void tab_follows_reading_order() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        const Widget_handles& h = window->handles();
        // Both paths: every button takes part.
        window->set_paths(window.temp.filePath("image.bin"), window.temp.path());
        // The image box has the keyboard at start.
        h.krv_bin_edit_box->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.krv_bin_edit_box));
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(keyboard_target(window), Qt::Key_Tab);
            const QString name = QApplication::focusWidget()->objectName();
            if (name == visited.first()) {
                break;
            }
            visited << name;
        }
        visited.removeAll("multiplierEditBox");  // off until the multiplier is switched on
        // The chain is a ring; it is read from the image box on.
        const QStringList& order = reading_order.at(entry);
        const auto start = order.indexOf("EditBox1");
        QCOMPARE(visited, order.mid(start) + order.mid(0, start));
    }

    void starts_with_the_keyboard_in_the_image_box() {
        Window window;
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(window->handles().krv_bin_edit_box));
    }

    void every_button_shows_its_focus_data() { add_layout_rows(); }
    void every_button_shows_its_focus() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        window->set_paths(window.temp.filePath("image.bin"), window.temp.path());
        for (QPushButton* button : window->gui().findChildren<QPushButton*>()) {
            window->handles().seed_edit_box->setFocus(Qt::TabFocusReason);
            const QImage plain = picture_of(window, *button);
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(button->hasFocus());
            const QImage focused = picture_of(window, *button);
            // A mark along the edges at least: half the outline changes clearly.
            QVERIFY2(changed_pixels(plain, focused) >= button->width() + button->height(),
                     qPrintable(button->objectName()));
        }
    }

    void disabled_widgets_stay_readable_data() { add_layout_rows(); }
    void disabled_widgets_stay_readable() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        const Widget_handles& h = window->handles();
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 h.export_button, h.import_button, h.randomize_button, h.multiplier_edit_box}) {
            QVERIFY(!widget->isEnabled());
            const double ratio = text_contrast(window, *widget);
            QVERIFY2(
                ratio >= 3.0,
                qPrintable(QString("%1: %2:1").arg(widget->objectName()).arg(ratio, 0, 'f', 2)));
        }
    }

    void every_option_heading_and_box_has_a_tool_tip_data() { add_layout_rows(); }
    void every_option_heading_and_box_has_a_tool_tip() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        QWidget* form = window->gui().findChild<QWidget*>("MainLayout");
        QList<QWidget*> widgets;
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
            // Tool buttons are Qt's own parts (clear buttons, the menu's extension).
            if (qobject_cast<QToolButton*>(button) == nullptr) {
                widgets << button;
            }
        }
        for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
            if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) == nullptr) {
                widgets << box;
            }
        }
        for (QAbstractSpinBox* box : form->findChildren<QAbstractSpinBox*>()) {
            widgets << box;
        }
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (label->property("role").toString() == "heading") {
                widgets << label;
            }
        }
        QVERIFY(widgets.size() >= 38);
        QStringList missing;
        for (QWidget* widget : widgets) {
            if (widget->toolTip().isEmpty()) {
                missing << widget->objectName();
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void message_boxes_fit_their_text_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "Okay then";
        QTest::newRow("one long line")
            << "Cannot open the file: /home/player/Games/PlayStation/Korvane (USA)/Korvane.bin";
        QTest::newRow("path wider than the window")
            << "The file: \"/home/player/Games/PlayStation/Korvane Collection/Korvane (USA) "
               "(Rev 1)/Disc images/raw/korvane-track-01-mode2-2352-bytes-per-sector.bin\" "
               "is not Korvane Image File!!";
        QTest::newRow("several lines") << "Randomizing has been done Successfully\nThe option "
                                          "log is \"/tmp/krv_randomizer.log\".";
    }
    void message_boxes_fit_their_text() {
        QFETCH(QString, text);
        Window window;
        Child_window& box = show_message_box(window->gui(), "Error", text);
        QCOMPARE(message_box_text(box), text);
        auto* label = box.findChild<QLabel*>("messageBoxText");
        QVERIFY(box.width() <= window->gui().width());
        QVERIFY(window->gui().rect().contains(box.geometry()));
        const QStringList lines = shown_lines(*label);
        const int given_lines = text.count('\n') + 1;
        // Only a text wider than the window wraps, and then after a space or a separator.
        const bool fits = label->fontMetrics().horizontalAdvance(text.section('\n', 0, 0)) <
                          window->gui().width() - 100;
        QCOMPARE(lines.size() == given_lines, fits);
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            const QChar last = line.at(line.size() - 1);
            QVERIFY2(last == ' ' || last == '-' || last == '\n' || last == QChar(0x200B),
                     qPrintable(line));
        }
        QVERIFY(label->height() >= lines.size() * label->fontMetrics().lineSpacing());
    }

    void stacked_boxes_stay_apart_and_tell_error_from_info() {
        Window window;
        Child_window& first = show_message_box(window->gui(), "Error", "first");
        Child_window& second = show_message_box(window->gui(), "Info", "second");
        Child_window& third = show_message_box(window->gui(), "Error", "third");
        QVERIFY(second.pos() - first.pos() != QPoint(0, 0));
        QVERIFY(third.pos() - second.pos() != QPoint(0, 0));
        // Each title bar stays in sight.
        QVERIFY(second.y() > first.y() && third.y() > second.y());
        auto icon = [](Child_window& box) {
            return box.findChild<QLabel*>("messageBoxIcon")->pixmap().toImage();
        };
        QVERIFY(!icon(first).isNull() && !icon(second).isNull());
        QCOMPARE(icon(first), icon(third));
        QVERIFY(icon(first) != icon(second));
        // A box closed leaves its place to the next one.
        const QPoint second_place = second.pos();
        click(second.findChild<QPushButton*>("messageBoxOkay"));
        settle();
        Child_window& fourth = show_message_box(window->gui(), "Info", "fourth");
        QCOMPARE(fourth.pos(), second_place);
    }
};

QTEST_MAIN(Window_looks_test)
#include "test_window_looks.moc"
