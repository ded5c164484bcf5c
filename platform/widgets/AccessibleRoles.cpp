/*
 * Shows screen readers a tree of controls that differs from the widget tree: a Hidden control
 * drops out with everything below it, and a Through control gives way to its own children. A
 * factory registered with Qt wraps a FrameworkControl in an accessible object when one is asked
 * for. Child queries rebuild the same sorted list from the live widgets, and the parent query
 * climbs past Through widgets, so walks down and up agree.
 */
#include "platform/widgets/AccessibleRoles.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/ReadingOrder.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <vector>

namespace dravik {

namespace {

using Spoken = FrameworkControl::Spoken;

bool lookedThrough(const QWidget *w) {
    const auto *c = qobject_cast<const FrameworkControl *>(w);
    return c && c->spoken() == Spoken::Through;
}

// The widgets a screen reader meets in place of w's children.
void collectSpoken(const QWidget *w, std::vector<QWidget *> &out) {
    for (QObject *o : w->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child->isWindow() || qobject_cast<QMenu *>(child))
            continue;
        if (const auto *c = qobject_cast<FrameworkControl *>(child)) {
            if (c->spoken() == Spoken::Hidden)
                continue;
            // With children A, T (Through, holding B and C) and D, the result is A, B, C, D; the
            // recursion also opens a Through inside T.
            if (c->spoken() == Spoken::Through) {
                collectSpoken(child, out);
                continue;
            }
        }
        out.push_back(child);
    }
}

class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(FrameworkControl *control) : QAccessibleWidget(control) {}

    // The cast holds because the constructor accepts nothing but a FrameworkControl.
    FrameworkControl *control() const { return static_cast<FrameworkControl *>(widget()); }

    // Asked afresh: a control may learn its role after screen readers first met it.
    QAccessible::Role role() const override {
        const FrameworkControl *c = control();
        if (c->accessibleRole() != QAccessible::NoRole)
            return c->accessibleRole();
        // Order matters: a label that takes the keyboard is a Button, not StaticText.
        if (c->takesKeyboard())
            return QAccessible::Button;
        if (qobject_cast<const FrameworkLabel *>(c))
            return QAccessible::StaticText;
        if (qobject_cast<const CanvasImage *>(c))
            return QAccessible::Graphic;
        return QAccessible::Client;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The factory wraps Hidden controls too, so one reached directly must still report itself
        // invisible.
        if (control()->spoken() == Spoken::Hidden)
            s.invisible = true;
        return s;
    }

    QAccessibleInterface *parent() const override {
        QWidget *up = control()->parentWidget();
        if (control()->isWindow() || !up)
            return QAccessibleWidget::parent();
        // Stops at a window or a parentless widget even if that is Through, so there is still a
        // widget to return.
        while (lookedThrough(up) && up->parentWidget() && !up->isWindow())
            up = up->parentWidget();
        return QAccessible::queryAccessibleInterface(up);
    }

    int childCount() const override { return int(spokenChildren().size()); }

    QAccessibleInterface *child(int index) const override {
        const std::vector<QWidget *> children = spokenChildren();
        if (index < 0 || index >= int(children.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child)
            return -1;
        const std::vector<QWidget *> children = spokenChildren();
        // Matches by widget; a Hidden or Through child is not in the list and gives -1.
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i] == child->object())
                return int(i);
        return -1;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (control()->takesKeyboard() && control()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override {
        if (action == pressAction() && control()->takesKeyboard())
            control()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    std::vector<QWidget *> spokenChildren() const {
        std::vector<QWidget *> children;
        collectSpoken(control(), children);
        // Sorted only after collecting, so that children lifted out of a Through widget take their
        // place among the others.
        sortInReadingOrder(children, control());
        return children;
    }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *object) {
    if (auto *control = qobject_cast<FrameworkControl *>(object))
        return new ControlAccessible(control);
    // Null lets Qt go on to its other factories for this object.
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    // The static's initialiser runs once, so repeated calls install one factory; the comma
    // supplies a value, as installFactory returns void.
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    (void)installed;
}

} // namespace dravik
