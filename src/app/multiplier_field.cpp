/*
 * Ties a digits-only line edit to a spin box so that both show one whole number. What is typed
 * reaches the spin box through commit_multiplier, which runs when editing finishes and before each
 * key step. The spin box holds the value that counts, and the field is rewritten from it after
 * every commit.
 */
#include "app/multiplier_field.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "jobs/set_options.h"

namespace {
// Up, Down, Page Up and Page Down in the field step the value as the arrows do.
class Step_keys : public QObject {
  public:
    // The field is the parent and so deletes the filter with itself; spin is only referenced and
    // must live as long.
    Step_keys(QLineEdit& field, QDoubleSpinBox& spin)
        : QObject(&field), field_(field), spin_(spin) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        int steps = 0;
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
                steps = 1;
                break;
            case Qt::Key_Down:
                steps = -1;
                break;
            case Qt::Key_PageUp:
                steps = 10;
                break;
            case Qt::Key_PageDown:
                steps = -10;
                break;
            default:
                return QObject::eventFilter(watched, event);
        }
        // The typed text goes in first, so the step starts from what the field shows: with 25
        // typed and a single step of 1, Up gives 26 and Page Up 35.
        commit_multiplier(field_, spin_);
        spin_.stepBy(steps);
        // The key ends here, so the line edit does not act on it as well.
        return true;
    }

  private:
    QLineEdit& field_;
    QDoubleSpinBox& spin_;
};
}  // namespace

void make_multiplier_editable(QLineEdit& field, QDoubleSpinBox& spin) {
    field.setReadOnly(false);
    field.setFocusPolicy(Qt::StrongFocus);
    field.setMaxLength(10);
    // The pattern accepts an empty field too; otherwise editingFinished would not fire there and
    // the old number would not come back.
    field.setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), &field));
    field.installEventFilter(new Step_keys(field, spin));
    // A click on the arrows takes the focus from the field first, which commits what was typed.
    spin.setFocusPolicy(Qt::ClickFocus);
    spin.setAccelerated(true);
    QObject::connect(&field, &QLineEdit::editingFinished, &field,
                     [&field, &spin] { commit_multiplier(field, spin); });
}

void commit_multiplier(QLineEdit& field, QDoubleSpinBox& spin) {
    bool ok = false;
    const qulonglong typed = field.text().toULongLong(&ok);
    if (!ok) {
        field.setText(QString::number(multiplier_value(spin.value())));
        return;
    }
    // Ten digits reach 9999999999, which int32_t cannot hold. Capping before the cast turns that
    // into 2147483647.
    const auto value = static_cast<int32_t>(std::min<qulonglong>(typed, multiplier_field_maximum));
    if (value != multiplier_value(spin.value())) {
        spin.setValue(value);
    }
    // Read back from the spin box, so the field shows what its range let through and loses leading
    // zeros: 007 becomes 7.
    field.setText(QString::number(multiplier_value(spin.value())));
}
