/*
 * Answers Qt's accessibility queries for the drive window and its rows through one registered
 * factory. The factory gives a RowFocus its own interface, and likewise a widget for which
 * RowKeys::of finds keys; for other objects it returns null. The window's child list is worked out
 * afresh on each call from the widget tree and the presence flags in RowKeys, so nothing here
 * needs updating after a scan.
 */
#include "strip/RowsAccessible.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "strip/RowKeys.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QSet>

namespace dravik {

namespace {

// A row: a list item named by what the row says, with the row's place on the screen.
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(RowFocus *row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QRect rect() const override {
        const QWidget *form = widget()->parentWidget();
        if (!form)
            return {};
        // The cast holds because the constructor takes only a RowFocus. The area is in the form's
        // coordinates, so only its corner is mapped to the screen.
        const QRect area = RowKeys::rowArea(static_cast<const RowFocus *>(widget())->slot());
        return {form->mapToGlobal(area.topLeft()), area.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // It takes no room, but it stands for the whole row.
        s.invisible = !widget()->isVisible();
        s.offscreen = false;
        return s;
    }
};

// The window: its children as Qt offers them, less the rows' painting controls and the rows
// of absent drives.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(QWidget *form) : QAccessibleWidget(form, QAccessible::Client) {}

    int childCount() const override { return int(offered().size()); }
    QAccessibleInterface *child(int index) const override {
        const QList<QWidget *> children = offered();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child)
            return -1;
        // Gives -1 for an object that is no widget or is left out, since the list never holds
        // null.
        return int(offered().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    // Both child and indexOfChild number the children by this list, so its order, that of
    // form->children(), must be the same for both.
    QList<QWidget *> offered() const {
        const QWidget *form = widget();
        QSet<const QWidget *> painting;
        for (const RowControls &r : findRows(form))
            for (const QWidget *c :
                 {static_cast<const QWidget *>(r.Im), static_cast<const QWidget *>(r.LLabel),
                  static_cast<const QWidget *>(r.NameDisk),
                  static_cast<const QWidget *>(r.LSizeShad), static_cast<const QWidget *>(r.LSize),
                  static_cast<const QWidget *>(r.LSizeByte),
                  static_cast<const QWidget *>(r.ImType)})
                if (c)
                    painting.insert(c);
        const RowKeys *keys = RowKeys::of(form);
        QList<QWidget *> children;
        for (QObject *o : form->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow() || qobject_cast<QMenu *>(w) || painting.contains(w) ||
                qobject_cast<RowFocusMark *>(w))
                continue;
            // Without a RowKeys no row counts as present, so every RowFocus is left out.
            if (auto *row = qobject_cast<RowFocus *>(w);
                row && !(keys && keys->present(row->slot())))
                continue;
            children.append(w);
        }
        return children;
    }
};

QAccessibleInterface *rowsAccessibleFor(const QString &, QObject *object) {
    if (auto *row = qobject_cast<RowFocus *>(object))
        return new RowAccessible(row);
    // Asked before RowKeys::of can find the window's keys, this declines, and Qt may cache a plain
    // interface for the window; renewAccessible replaces that one.
    if (auto *w = qobject_cast<QWidget *>(object); w && RowKeys::of(w))
        return new StripAccessible(w);
    return nullptr;
}

bool isOurs(QAccessibleInterface *iface) {
    return dynamic_cast<RowAccessible *>(iface) || dynamic_cast<StripAccessible *>(iface);
}

} // namespace

void installRowsAccessible(QWidget *) {
    // A static local is initialised once, so further windows don't register the factory again.
    static const bool installed = (QAccessible::installFactory(rowsAccessibleFor), true);
    (void)installed;
}

void renewAccessible(QObject *object) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (iface && !isOurs(iface)) {
        // Qt keeps one interface per object, so the old one must go before the next query can
        // reach the factory.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        QAccessible::queryAccessibleInterface(object);
    }
}

} // namespace dravik
