// How the window looks in each layout: widgets inside their panels without overlaps, reading
// order for Tab, focus marks, contrast of disabled widgets, tool tips, and the message boxes.
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "app/settings_box.h"
#include "app/tool_tips.h"
#include "app_test_support.h"
#include "jobs/option_code.h"

using namespace app_test;

namespace {
// Judges the window by measuring it: widget rectangles, pixels of grabbed pictures, the focus
// chain walked with Tab, and the accessibility tree. Tests that depend on the layout share the
// rows added here, and the entry name picks the layout when the Window is built. Helpers that walk
// many widgets add each fault to a list, so a test fails once, at its end, and names them all.
// Theme changes the style and palette of the whole application, so it has to be built before the
// Window and outlive it.
void add_layout_rows() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("usual") << "randomizer.txt";
    QTest::newRow("sidebar") << "randomizer1.txt";
    QTest::newRow("header") << "randomizer2.txt";
}

// The class name is compared exactly because QLabel and other widgets derive from QFrame, and a
// cast would accept them as well. A QFrame without children, such as a plain line, is not a panel
// either.
bool is_panel(const QWidget& widget) {
    return QString(widget.metaObject()->className()) == "QFrame" &&
           !widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Every direct child inside parent's rectangle and apart from its siblings; panels inside
// are checked the same way.
void check_panel(const QWidget& panel, QStringList& faults) {
    // Only direct children: their geometry is given in the panel's own coordinates, so it can be
    // compared with panel.rect() and between siblings. Deeper widgets count from another origin
    // and are reached by the recursion below.
    const auto children = panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < children.size(); ++i) {
        const QWidget& a = *children[i];
        if (!panel.rect().contains(a.geometry())) {
            faults << a.objectName() + " outside " + panel.objectName();
        }
        // Starting at i + 1 takes each pair once: three children give 0-1, 0-2 and 1-2. Rectangles
        // that only touch do not intersect, so neighbours without a gap are fine.
        for (int j = i + 1; j < children.size(); ++j) {
            if (a.geometry().intersects(children[j]->geometry())) {
                faults << a.objectName() + " overlaps " + children[j]->objectName();
            }
        }
        // Option, button and output texts are never cut off.
        if ((qobject_cast<const QAbstractButton*>(&a) != nullptr ||
             qobject_cast<const QComboBox*>(&a) != nullptr) &&
            a.sizeHint().width() > a.width()) {
            // The size hint is the width the widget asks for to show its text whole.
            faults << a.objectName() + " too narrow for its text";
        }
        if (is_panel(a)) {
            check_panel(a, faults);
        }
    }
}

// Relative luminance, from 0 for black to 1 for white, since the three weights add up to 1. Each
// channel is first turned from its stored value into linear light; the lowest values use a
// straight line in place of the power.
double luminance(QRgb colour) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black on white gives 1.05 / 0.05 = 21. The added 0.05 also keeps the divisor above zero.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text of widget against its background, as drawn in the window: the
// commonest colour inside its border is the background, the pixel furthest from it the text.
double text_contrast(Window& window, QWidget& widget) {
    // The whole window is drawn, so the widget appears on the ground it really lies on. The loops
    // below read one picture pixel per widget pixel, which holds at a device pixel ratio of 1.
    const QImage picture = window->grab().toImage();
    const QRect area = QRect(widget.mapTo(window.window.get(), QPoint(0, 0)), widget.size())
                           .adjusted(3, 3, -3, -3);
    std::map<QRgb, int> counts;
    // bottom() and right() are the last row and column inside the rectangle, so both loops include
    // them. The widget must be more than 6 pixels wide and high, or the 3 pixels taken off each
    // side leave nothing to count.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    // There is more ground than lettering inside a button or a field, so the commonest colour is
    // taken as the background.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    double best = 1.0;
    // Smoothed letter edges are mixtures of text and background and give lower ratios. The highest
    // ratio comes from the pixels closest to the real text colour, and a plain area stays at 1.
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrast(colour, background));
    }
    return best;
}

// Draws that part of the window and not the button alone, so the ground behind it is the same in
// both pictures that are compared.
QImage picture_of(Window& window, QWidget& widget) {
    const QRect area(widget.mapTo(window.window.get(), QPoint(0, 0)), widget.size());
    return window->grab(area).toImage();
}

// Counts the pixels that differ clearly. The distance adds up the three channels and can reach
// 765: a change of 30 in each gives 90 and is not counted, 31 in each gives 93 and is. Of pictures
// that differ in size, only the part they share is compared.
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
    // QLabel does not tell where it breaks its text, so the text is laid out again here with the
    // label's font and width.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // createLine gives an invalid line once the text is used up. The width has to be set before a
    // line's start and length are read, because it decides how much text the line takes.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        // Cut out by start and length, so a space or newline at the end of a line stays on it;
        // message_boxes_fit_their_text looks at that last character.
        lines << label.text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// The contrast of a widget's text as drawn in the window: the widget is drawn with its text and
// without it (and without a placeholder or cursor), and each pixel the text changed is compared
// with what lies under it. Text that does not show at all gives 1.
double drawn_text_contrast(QWidget& top, QWidget& widget) {
    const QRect area(widget.mapTo(&top, QPoint(0, 0)), widget.size());
    // Read and written as a property, so the same steps work for labels, buttons and line edits.
    // Setting the text of a line edit emits textChanged, so whatever is connected to the box runs
    // when it is blanked and again when it is filled.
    const QString text = widget.property("text").toString();
    const QImage with = top.grab(area).toImage();
    auto* box = qobject_cast<QLineEdit*>(&widget);
    const QString placeholder = box != nullptr ? box->placeholderText() : QString();
    // An empty line edit would show its placeholder, and the second picture would then hold text
    // as well.
    if (box != nullptr) {
        box->setPlaceholderText(QString());
    }
    widget.setProperty("text", QString());
    const QImage without = top.grab(area).toImage();
    // Put back before anything is measured, so the widgets checked after this one see the window
    // as it was.
    widget.setProperty("text", text);
    if (box != nullptr) {
        box->setPlaceholderText(placeholder);
    }
    double best = 1.0;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
        for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
            // Both colours come from the same place, so a gradient or a picture behind the text is
            // measured right where the letters lie.
            if (with.pixel(x, y) != without.pixel(x, y)) {
                best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
            }
        }
    }
    return best;
}

// Every shown text below root: labels, buttons, boxes. Enabled text needs 4.5:1, disabled 3:1.
void check_text_contrast(QWidget& top, QWidget& root, QStringList& faults) {
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // A spin box's own field: the window shows its value in a box of its own.
        if (!widget->isVisible() || widget->property("text").toString().trimmed().isEmpty() ||
            qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr) {
            continue;
        }
        auto* label = qobject_cast<QLabel*>(widget);
        // The kinds that can be blanked and drawn again. A spin box has a text property too, but a
        // read-only one. A label showing a pixmap is a picture, and tool buttons are left out.
        const bool text_widget = (label != nullptr && label->pixmap().isNull()) ||
                                 (qobject_cast<QAbstractButton*>(widget) != nullptr &&
                                  qobject_cast<QToolButton*>(widget) == nullptr) ||
                                 qobject_cast<QLineEdit*>(widget) != nullptr;
        if (!text_widget) {
            continue;
        }
        // The limit follows the widget's state at this moment, so a test has to enable or disable
        // its widgets before it calls this.
        const double needed = widget->isEnabled() ? 4.5 : 3.0;
        const double ratio = drawn_text_contrast(top, *widget);
        if (ratio < needed) {
            faults << QString("%1 (%2) %3:1")
                          .arg(widget->objectName(), widget->metaObject()->className())
                          .arg(ratio, 0, 'f', 2);
        }
    }
}

// Fixed colours, so the result does not depend on the theme of the machine the tests run on.
QPalette dark_palette() {
    QPalette palette;
    const QColor ground(40, 42, 46);
    const QColor ink(236, 236, 236);
    // Only the first pair names its type; it gives the list its element type, and the other braces
    // are built to match.
    for (auto [role, colour] : {std::pair{QPalette::Window, ground},
                                {QPalette::WindowText, ink},
                                {QPalette::Base, QColor(28, 30, 32)},
                                {QPalette::Text, ink},
                                {QPalette::Button, QColor(52, 54, 58)},
                                {QPalette::ButtonText, ink},
                                {QPalette::ToolTipBase, ground},
                                {QPalette::ToolTipText, ink},
                                {QPalette::Light, QColor(70, 70, 70)},
                                {QPalette::PlaceholderText, QColor(150, 150, 150)}}) {
        palette.setColor(role, colour);
    }
    // setColor without a group writes all groups, the disabled one included. These three lines
    // therefore have to follow the loop, which would otherwise overwrite them with the light ink.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return palette;
}

// The constructor derives a full palette from its two colours, and the loop then fixes the roles
// that matter. No colours are set for disabled widgets alone, so for these roles they are the same
// as for enabled ones.
QPalette high_contrast_palette() {
    QPalette palette(Qt::white, Qt::black);
    for (auto [role, colour] : {std::pair{QPalette::WindowText, QColor(Qt::white)},
                                {QPalette::Text, QColor(Qt::yellow)},
                                {QPalette::ButtonText, QColor(Qt::white)},
                                {QPalette::Base, QColor(Qt::black)},
                                {QPalette::Window, QColor(Qt::black)},
                                {QPalette::Button, QColor(Qt::black)},
                                {QPalette::ToolTipBase, QColor(Qt::black)},
                                {QPalette::ToolTipText, QColor(Qt::white)},
                                {QPalette::Highlight, QColor(Qt::cyan)}}) {
        palette.setColor(role, colour);
    }
    return palette;
}

// The application as a desktop leaves it (its style, palette and font, as a platform theme,
// QT_STYLE_OVERRIDE or a font setting set them), until the test ends.
struct Desktop {
    Desktop(const QString& style, const std::optional<QPalette>& palette,
            const std::optional<QFont>& font)
        : saved_palette(QApplication::palette()),
          saved_font(QApplication::font()),
          saved_style(QApplication::style()->name()) {
        QApplication::setStyle(QStyleFactory::create(style));
        if (palette) {
            QApplication::setPalette(*palette);
        }
        if (font) {
            QApplication::setFont(*font);
            // Platform themes also give menus, buttons and tips fonts of their own.
            for (const char* widget_class : {"QMenuBar", "QPushButton", "QRadioButton", "QLabel",
                                             "QTipLabel", "QMessageBox", "QHeaderView"}) {
                QApplication::setFont(*font, widget_class);
            }
        }
    }
    ~Desktop() {
        QApplication::setStyle(saved_style);
        QApplication::setPalette(saved_palette);
        QApplication::setFont(saved_font);
    }
    QPalette saved_palette;
    QFont saved_font;
    QString saved_style;
};

// The window keeps Fusion under its tool-tip delay, whatever style the desktop set.
bool has_own_style() {
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    return proxy != nullptr && proxy->baseStyle()->name().toLower() == "fusion";
}

// The room a box has for its text: inside its frame, padding and text margins.
int text_room(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    return contents.width() - margins.left() - margins.right() - 4;  // Qt's own 2 px each side
}

// Every text below root shown whole: labels (wrapped ones at their width), buttons, choices,
// the menu bar, and the hint of each empty box.
void check_texts_whole(QWidget& root, QStringList& faults) {
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible()) {
            continue;
        }
        const QString who = widget->objectName() + " (" + widget->metaObject()->className() + ")";
        const QSize size = widget->size();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) {
                continue;
            }
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(size.width()) <= size.height()
                                  : label->sizeHint().width() <= size.width() &&
                                        label->sizeHint().height() <= size.height();
            if (!fits) {
                faults << who + " cuts \"" + label->text().left(40) + "\"";
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                   (button != nullptr && !button->text().isEmpty()) ||
                   qobject_cast<QComboBox*>(widget) != nullptr ||
                   qobject_cast<QMenuBar*>(widget) != nullptr) {
            const QSize needed = widget->sizeHint();
            if (needed.width() > size.width() || needed.height() > size.height()) {
                faults << QString("%1 needs %2x%3, has %4x%5")
                              .arg(who)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(size.width())
                              .arg(size.height());
            }
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            if (box->text().isEmpty() && !box->placeholderText().isEmpty() &&
                box->fontMetrics().horizontalAdvance(box->placeholderText()) > text_room(*box)) {
                faults << who + " cuts its hint";
            }
        }
    }
}

// Whether a checked radio button is drawn unlike an unchecked one.
bool checked_radio_shows(Window& window, QRadioButton& checked, QRadioButton& unchecked) {
    QStyleOptionButton option;
    option.initFrom(&checked);
    const QRect mark =
        checked.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &checked);
    auto picture = [&](QRadioButton& button) {
        return window->grab(QRect(button.mapTo(window.window.get(), mark.topLeft()), mark.size()))
            .toImage();
    };
    return changed_pixels(picture(checked), picture(unchecked)) > 0;
}

// The tool tip on screen, or null.
QWidget* shown_tool_tip() {
    // The tip is a window of its own of a class private to Qt, so it is recognised by its class
    // name. A tip that is hidden may still exist, hence the test for visible.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Tab order by reading order: panels column by column, each from top to bottom. Tab enters a
// radio group once, at its checked button (here the layout's own); the multiplier's field joins
// in once the multiplier is switched on.
const QStringList paths{"EditBox1", "Button5", "EditBox2", "Button6"};
const QString model = "RadioButton8";
const QString creatures = "RadioButton1";
const QString techniques = "RadioButton3";
const QString innate = "RadioButton10";
const QString evolutions = "RadioButton13";
const QString safety = "vanillaYesRadioButton";
const QStringList extras{"domainMusicCheckBox", "techAnimationCheckBox", "uncatchableCheckBox",
                         "multiplierCheckBox"};
const QString output = "outputComboBox";
const QStringList settings_code{"settingsCodeEditBox", "settingsCopyButton", "settingsApplyButton"};
const QString spoiler = "spoilerCheckBox";
const std::map<QString, QStringList> reading_order{
    {"randomizer.txt",
     paths + QStringList{model, creatures, techniques, innate, evolutions, "seedEditBox", safety} +
         extras + QStringList{spoiler, "Button1", "Button2"} + settings_code +
         QStringList{output, "Button4"}},
    {"randomizer1.txt", QStringList{"Button4", output, "Button1", "Button2"} + settings_code +
                            QStringList{"seedEditBox"} + paths +
                            QStringList{model, creatures, techniques, innate, evolutions, safety} +
                            extras + QStringList{spoiler}},
    {"randomizer2.txt", QStringList{"Button1", "Button2", output, "Button4"} + paths +
                            QStringList{creatures, techniques, innate, model, safety, evolutions} +
                            extras + QStringList{spoiler, "seedEditBox"} + settings_code},
};
// The window under the desktop in force: its own style, whole and readable texts in the
// window, a message box, the file dialog, About and a tool tip, and a checked option marked.
void check_window_look(const std::string& entry) {
    Window window(entry);
    QVERIFY(has_own_style());
    const Widget_handles& h = window->handles();
    QVERIFY(checked_radio_shows(window, *choice_button(h, "models", 2),
                                *choice_button(h, "models", 1)));
    QStringList faults;
    check_texts_whole(*window, faults);
    window->set_paths(window.temp.filePath("image.bin"), window.temp.path());
    h.seed_edit_box->setText("4242");
    h.multiplier_check_box->setChecked(true);
    h.multiplier_check_box->setChecked(false);  // the field shows "1", disabled
    h.export_button->setEnabled(false);
    window->settings_box().code_edit_box()->setText(
        QString::fromStdString(option_code(Option_set{}, 4242)));
    window->setFocus();
    check_text_contrast(*window, window->gui(), faults);

    Child_window& box = show_message_box(window->gui(), Box_kind::error, "Cannot open it");
    check_text_contrast(*window, box, faults);
    check_texts_whole(box, faults);
    box.request_close();
    settle();

    click(h.image_dialog_button);
    auto* dialog = window->gui().findChild<QFileDialog*>();
    QVERIFY(dialog != nullptr);
    settle();
    check_text_contrast(*window, *dialog, faults);
    check_texts_whole(*dialog, faults);
    QTest::keyClick(keyboard_target(window), Qt::Key_Escape);
    settle();

    window->open_about();
    settle();  // the layout in it shows once the loop has run
    auto* about = window->gui().findChild<Child_window*>("aboutWindow");
    QVERIFY(about != nullptr);
    QVERIFY(about->findChild<QLabel*>("bodyLabel")->isVisible());
    check_text_contrast(*window, *about, faults);
    check_texts_whole(*about, faults);
    about->request_close();
    settle();

    QToolTip::showText(h.randomize_button->mapToGlobal(QPoint(4, 4)), "A tip to read",
                       h.randomize_button);
    QWidget* tip = shown_tool_tip();
    QVERIFY(tip != nullptr);
    check_text_contrast(*tip, *tip, faults);
    check_texts_whole(*tip, faults);
    QToolTip::hideText();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
}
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
        // Guards against an empty pass: with no panels found, the loops would check nothing and
        // report no fault.
        QVERIFY(panels.size() >= 8);
        // check_panel looks inside one panel only, so the outer panels are compared with the form
        // and with each other here.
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
        // Ends when the first widget comes round again. The limit of 40 steps stops the loop if
        // the chain never leads back to it, and the comparison below then fails.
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
        // The list is turned to begin at the image box, as the walk does. In the sidebar layout
        // EditBox1 is at index 8, so the entries from 8 on come first and the eight before them
        // follow; in the usual layout the index is 0 and nothing moves.
        QCOMPARE(visited, order.mid(start) + order.mid(0, start));
    }

    void starts_with_the_keyboard_in_the_image_box() {
        Window window;
        // Nothing in this test sets the focus, so the window itself has to have put it there.
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(window->handles().krv_bin_edit_box));
    }

    void every_button_shows_its_focus_data() { add_layout_rows(); }
    void every_button_shows_its_focus() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        // Both paths are filled because a disabled button does not take the keyboard, and
        // hasFocus() below would fail.
        window->set_paths(window.temp.filePath("image.bin"), window.temp.path());
        for (QPushButton* button : window->gui().findChildren<QPushButton*>()) {
            // The keyboard waits in the seed box while the plain picture is taken, which also
            // clears the mark from the button checked before. The Tab reason matters: some styles
            // draw the mark only when the focus came from the keyboard.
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

    // Every Tab stop in the file dialogs shows that it has the keyboard.
    void every_tab_stop_of_the_file_dialogs_shows_its_focus_data() {
        QTest::addColumn<bool>("choose_file");
        QTest::newRow("image") << true;
        QTest::newRow("folder") << false;
    }
    void every_tab_stop_of_the_file_dialogs_shows_its_focus() {
        QFETCH(bool, choose_file);
        Window window;
        QVERIFY(QDir(window.temp.path()).mkdir("sub"));
        window->set_paths(window.temp.filePath("image.bin"), window.temp.path());
        const Widget_handles& h = window->handles();
        click(choose_file ? h.image_dialog_button : h.folder_dialog_button);
        settle();
        auto* dialog_window = window->gui().findChild<Child_window*>("fileDialogWindow");
        QVERIFY(dialog_window != nullptr);
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start != nullptr && dialog_window->isAncestorOf(start));
        QStringList blind;
        QList<QWidget*> visited;
        for (int step = 0; step < 30; ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (visited.contains(focused)) {
                break;
            }
            visited << focused;
            QVERIFY2(dialog_window->isAncestorOf(focused), qPrintable(focused->objectName()));
            const QImage with = picture_of(window, *focused);
            focused->clearFocus();
            const QImage without = picture_of(window, *focused);
            focused->setFocus(Qt::TabFocusReason);
            if (changed_pixels(with, without) < focused->width() + focused->height()) {
                blind << focused->objectName() + " (" + focused->metaObject()->className() + ")";
            }
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QVERIFY(visited.size() >= 4);
        QVERIFY2(blind.isEmpty(), qPrintable(blind.join(", ")));
    }

    void disabled_widgets_stay_readable_data() { add_layout_rows(); }
    void disabled_widgets_stay_readable() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        const Widget_handles& h = window->handles();
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 h.export_button, h.import_button, h.randomize_button, h.multiplier_edit_box}) {
            // A new window has no paths and the multiplier switched off, so all four start out
            // disabled. This makes sure that the lower limit of 3 is used on disabled widgets
            // only.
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
            // The field inside a spin box is left out, because the spin box around it is added
            // below as one widget.
            if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) == nullptr) {
                widgets << box;
            }
        }
        for (QAbstractSpinBox* box : form->findChildren<QAbstractSpinBox*>()) {
            widgets << box;
        }
        for (QComboBox* box : form->findChildren<QComboBox*>()) {
            widgets << box;
        }
        for (QLabel* label : form->findChildren<QLabel*>()) {
            // Headings are told from other labels by this property, so a heading without it would
            // go unchecked.
            if (label->property("role").toString() == "heading") {
                widgets << label;
            }
        }
        // A lower bound, so that a search that finds too few widgets fails here and does not pass
        // with an empty list of missing tips.
        QVERIFY(widgets.size() >= 39);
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
        Child_window& box = show_message_box(window->gui(), Box_kind::error, text);
        // The box must hand back the text exactly as it was given, however the label wraps it.
        QCOMPARE(message_box_text(box), text);
        auto* label = box.findChild<QLabel*>("messageBoxText");
        QVERIFY(box.width() <= window->gui().width());
        QVERIFY(window->gui().rect().contains(box.geometry()));
        const QStringList lines = shown_lines(*label);
        // Lines the text has by itself: one newline makes two.
        const int given_lines = text.count('\n') + 1;
        // Only a text wider than the window wraps, and then after a space or a separator.
        const bool fits = label->fontMetrics().horizontalAdvance(text.section('\n', 0, 0)) <
                          window->gui().width() - 100;
        // Compared both ways: a text that fits must not wrap, and one that does not fit must. Only
        // the part before the first newline is measured, against the window's width less 100
        // pixels.
        QCOMPARE(lines.size() == given_lines, fits);
        // The last line is left out because it ends where the text ends, which may be any
        // character.
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            const QChar last = line.at(line.size() - 1);
            QVERIFY2(last == ' ' || last == '-' || last == '\n' || last == QChar(0x200B),
                     qPrintable(line));
        }
        // Every line has to fit in the label's height, or the last ones would be cut off.
        QVERIFY(label->height() >= lines.size() * label->fontMetrics().lineSpacing());
    }

    // Under every installed style, the platform's palette or a light, dark or high-contrast one,
    // and the platform's font or a 10 or 12 pt desktop font, the window keeps its own look: the
    // texts of the window, a message box, the file dialog, About and a tool tip stay whole and
    // keep 4.5:1 (disabled 3:1), and a checked option looks checked.
    void texts_stay_whole_and_readable_at_every_desktop_setting_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("points");  // 0: the platform's font
        const char* const entries[] = {"randomizer.txt", "randomizer1.txt", "randomizer2.txt"};
        // Each palette with the platform's font, each font size with the platform's palette.
        const std::pair<const char*, int> settings[] = {{"platform", 0},  {"light", 0},
                                                        {"dark", 0},      {"high contrast", 0},
                                                        {"platform", 10}, {"platform", 12}};
        for (const QString& style : QStyleFactory::keys()) {
            for (const auto& [theme, points] : settings) {
                for (const char* entry : entries) {
                    QTest::addRow("%s %s %dpt %s", qPrintable(style), theme, points, entry)
                        << entry << style << theme << points;
                }
            }
        }
    }
    void texts_stay_whole_and_readable_at_every_desktop_setting() {
        QFETCH(QString, entry);
        QFETCH(QString, style);
        QFETCH(QString, theme);
        QFETCH(int, points);
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(style));
        std::optional<QPalette> palette;
        if (theme == "dark") {
            palette = dark_palette();
        } else if (theme == "light") {
            palette = plain->standardPalette();
        } else if (theme == "high contrast") {
            palette = high_contrast_palette();
        }
        std::optional<QFont> font;
        if (points > 0) {
            font = QFont(QApplication::font().family(), points);
        }
        const Desktop desktop(style, palette, font);
        check_window_look(entry.toStdString());
    }

    // The same under the platform theme the test runs with (tests/app/desktop_themes.py runs
    // it under the GTK and KDE themes with their fonts at 10 and 12 pt), each style on top.
    void texts_stay_whole_and_readable_under_the_platform_theme_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("style");
        for (const QString& style : QStyleFactory::keys()) {
            for (const char* entry : {"randomizer.txt", "randomizer1.txt", "randomizer2.txt"}) {
                QTest::addRow("%s %s", qPrintable(style), entry) << entry << style;
            }
        }
    }
    void texts_stay_whole_and_readable_under_the_platform_theme() {
        QFETCH(QString, entry);
        QFETCH(QString, style);
        // The theme did give its font: the desktop setting is in force, not Qt's default.
        if (const QByteArray points = qgetenv("KRV_EXPECTED_DESKTOP_POINTS"); !points.isEmpty()) {
            QCOMPARE(QApplication::font().pointSize(), points.toInt());
        }
        const Desktop desktop(style, std::nullopt, std::nullopt);
        check_window_look(entry.toStdString());
    }

    // The seed line is at least 9 pt (12 px); the code box shows a whole code; the file dialog is
    // wide enough for its columns and its filter.
    void seed_line_code_box_and_file_dialog_fit_data() { add_layout_rows(); }
    void seed_line_code_box_and_file_dialog_fit() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        const Widget_handles& h = window->handles();
        // 9 pt at 96 dpi, in pixels whatever the desktop's dpi.
        QVERIFY(h.seed_label->font().pixelSize() >= 12);
        Option_set options;
        options.multiplier_enabled = true;
        options.multiplier = 2147483647;
        const QString code = QString::fromStdString(option_code(options, 4294967295u));
        QLineEdit* code_box = window->settings_box().code_edit_box();
        code_box->setText(code);
        const int advance = code_box->fontMetrics().horizontalAdvance(code);
        QVERIFY2(
            advance <= text_room(*code_box),
            qPrintable(
                QString("code box shows %1 of %2 pixels").arg(text_room(*code_box)).arg(advance)));
        // After a job the label holds seed and checksum, each whole, the box the code.
        Job_result result;
        result.seed = 4294967295u;
        result.checksum = "FFFFFFFF";
        result.settings_code = code.toStdString();
        window->settings_box().show_job(result);
        QLabel& label = *h.seed_label;
        // A narrow label may wrap between the two, never inside one.
        const QStringList pieces =
            label.wordWrap() ? label.text().split("   ") : QStringList{label.text()};
        int widest = 0;
        for (const QString& piece : pieces) {
            widest = std::max(widest, label.fontMetrics().horizontalAdvance(piece));
        }
        QVERIFY2(widest <= label.contentsRect().width(),
                 qPrintable(QString("seed line %1 > %2").arg(widest).arg(label.width())));
        const int needed = label.wordWrap() ? label.heightForWidth(label.width())
                                            : label.fontMetrics().lineSpacing();
        QVERIFY2(needed <= label.height(),
                 qPrintable(QString("seed line height %1 > %2").arg(needed).arg(label.height())));
        QCOMPARE(code_box->text(), code);

        click(h.image_dialog_button);
        auto* dialog = window->gui().findChild<QFileDialog*>();
        QVERIFY(dialog != nullptr);
        settle();
        auto* types = dialog->findChild<QWidget*>("fileTypeCombo");
        QVERIFY(types != nullptr);
        QVERIFY2(types->width() >= types->sizeHint().width(),
                 qPrintable(
                     QString("filter %1 < %2").arg(types->width()).arg(types->sizeHint().width())));
        auto* list = dialog->findChild<QTreeView*>("treeView");
        QVERIFY(list != nullptr);
        QVERIFY2(list->header()->length() <= list->viewport()->width(),
                 qPrintable(QString("columns %1 > %2")
                                .arg(list->header()->length())
                                .arg(list->viewport()->width())));
        QVERIFY(window->gui().rect().contains(
            window->gui().findChild<Child_window*>("fileDialogWindow")->geometry()));
    }

    // Screen readers find a name and a description on every control of each layout, of a
    // message box and of the menu.
    void every_control_has_an_accessible_name_data() { add_layout_rows(); }
    void every_control_has_an_accessible_name() {
        QFETCH(QString, entry);
        Window window(entry.toStdString());
        window->set_paths(window.temp.filePath("image.bin"), window.temp.path());
        // Opened before the walk, so that the box's own button is in the tree along with the
        // controls of the window.
        show_message_box(window->gui(), Box_kind::info, "Done");
        QStringList faults;
        int controls = 0;
        // A std::function, because a lambda held by auto could not call itself by name. The
        // references it captures gather the faults and the count over the whole tree.
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            // An invisible node ends its whole branch: a screen reader does not reach what lies
            // below it either.
            if (node == nullptr || node->state().invisible) {
                return;
            }
            static const QList<QAccessible::Role> control_roles{
                QAccessible::PushButton,   QAccessible::CheckBox,  QAccessible::RadioButton,
                QAccessible::EditableText, QAccessible::SpinBox,   QAccessible::ComboBox,
                QAccessible::MenuItem,     QAccessible::ButtonMenu};
            if (control_roles.contains(node->role())) {
                ++controls;
                const QString name = node->text(QAccessible::Name);
                QString description = node->text(QAccessible::Description);
                // An action without a tip of its own returns its text without the "&" as tool tip.
                // For "&About" that is "About", which only repeats the name, so it counts as no
                // description and is reported.
                if (auto* action = qobject_cast<QAction*>(node->object())) {
                    // Menu entries read their tip as the description.
                    description = action->toolTip() == QString(action->text()).remove('&')
                                      ? QString()
                                      : action->toolTip();
                }
                // A node need not have a QObject behind it; "?" then stands in its place, so the
                // fault can still be reported.
                const QString who = node->object() != nullptr
                                        ? node->object()->objectName() + " (" +
                                              node->object()->metaObject()->className() + ")"
                                        : QString("?");
                if (name.trimmed().isEmpty()) {
                    faults << who + " has no name";
                }
                if (description.trimmed().isEmpty()) {
                    faults << who + " has no description";
                }
            }
            // Children are visited under controls as well, since a control can hold others.
            for (int i = 0; i < node->childCount(); ++i) {
                walk(node->child(i));
            }
        };
        walk(QAccessible::queryAccessibleInterface(window.window.get()));
        // A lower bound again: a tree that was not built, or a walk cut short, would otherwise
        // pass without a fault.
        QVERIFY2(controls >= 40, qPrintable(QString::number(controls)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void stacked_boxes_stay_apart_and_tell_error_from_info() {
        Window window;
        Child_window& first = show_message_box(window->gui(), Box_kind::error, "first");
        Child_window& second = show_message_box(window->gui(), Box_kind::info, "second");
        Child_window& third = show_message_box(window->gui(), Box_kind::error, "third");
        // The kind comes from the caller; the title follows it.
        QCOMPARE(first.title(), QString("Error"));
        QCOMPARE(second.title(), QString("Info"));
        QCOMPARE(message_box_kind(third), Box_kind::error);
        QCOMPARE(message_box_kind(second), Box_kind::info);
        QVERIFY(second.pos() - first.pos() != QPoint(0, 0));
        QVERIFY(third.pos() - second.pos() != QPoint(0, 0));
        // Each title bar stays in sight.
        QVERIFY(second.y() > first.y() && third.y() > second.y());
        auto icon = [](Child_window& box) {
            // Turned into an image, so that the comparisons below look at the pixels: two errors
            // share one picture, and the info picture differs from it.
            return box.findChild<QLabel*>("messageBoxIcon")->pixmap().toImage();
        };
        QVERIFY(!icon(first).isNull() && !icon(second).isNull());
        QCOMPARE(icon(first), icon(third));
        QVERIFY(icon(first) != icon(second));
        // A box closed leaves its place to the next one.
        const QPoint second_place = second.pos();
        click(second.findChild<QPushButton*>("messageBoxOkay"));
        settle();
        Child_window& fourth = show_message_box(window->gui(), Box_kind::info, "fourth");
        // The first and third boxes are still open, so the new one has to take the gap between
        // them and not a fourth place below.
        QCOMPARE(fourth.pos(), second_place);
    }
};

QTEST_MAIN(Window_looks_test)
#include "test_window_looks.moc"
