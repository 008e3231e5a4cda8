#include "app/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QVariant>

#include "app/child_window.h"
#include "app/main_window.h"

namespace {
// The role is read each time: a child window is made before it is told what it shows.
class Child_window_accessible : public QAccessibleWidget {
  public:
    explicit Child_window_accessible(QWidget* window) : QAccessibleWidget(window) {}
    QAccessible::Role role() const override {
        return widget()->property(alert_property).toBool() ? QAccessible::AlertMessage
                                                           : QAccessible::Dialog;
    }
};

// A frame is made before the layout fills it, so it is a group once it holds widgets.
class Frame_accessible : public QAccessibleWidget {
  public:
    explicit Frame_accessible(QWidget* frame) : QAccessibleWidget(frame) {}
    QAccessible::Role role() const override {
        return widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()
                   ? QAccessible::Client
                   : QAccessible::Grouping;
    }
};

QAccessibleInterface* window_roles(const QString& class_name, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (class_name == QLatin1String(Main_window::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (class_name == QLatin1String(Child_window::staticMetaObject.className())) {
        return new Child_window_accessible(widget);
    }
    // Plain frames only: labels and the like are frames too, with roles of their own.
    if (class_name == QLatin1String("QFrame") &&
        widget->metaObject() == &QFrame::staticMetaObject) {
        return new Frame_accessible(widget);
    }
    return nullptr;
}
}  // namespace

void install_accessible_roles() {
    QAccessible::removeFactory(window_roles);
    QAccessible::installFactory(window_roles);
}
