#include "platform/widgets/FrameworkControl.h"

#include "platform/widgets/AccessibleRoles.h"
#include "platform/widgets/Hints.h"
#include "platform/widgets/PopupMenu.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>

namespace dravik {

FrameworkControl::FrameworkControl(QWidget *parent) : QWidget(parent) {
    installAccessibleRoles();
    // Hints also show while another program is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void FrameworkControl::setHint(const QString &hint) {
    if (hint == hint_)
        return;
    hint_ = hint;
    setAccessibleDescription(hint);
    noteChange();
}

bool FrameworkControl::event(QEvent *event) {
    // Whatever reaches a control may have changed it (shown, hidden, moved, resized, enabled,
    // a new font or screen); only a paint shows what is already so. A control moved while
    // hidden gets no event: its owner compares the place itself.
    if (event->type() != QEvent::Paint)
        noteChange();
    if (event->type() == QEvent::ToolTip) {
        if (showHint_ && !hint_.isEmpty()) {
            dravik::showHint(this, static_cast<QHelpEvent *>(event)->globalPos(), hint_);
            return true;
        }
        dravik::showHint(this, {}, {});
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void FrameworkControl::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        clickArmed_ = true;
    emit mousePressed(event->button(), event->position().toPoint());
}

void FrameworkControl::mouseMoveEvent(QMouseEvent *event) {
    emit mouseMoved(event->position().toPoint());
}

void FrameworkControl::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    // The framework clicks before it reports the release.
    if (button == Qt::LeftButton && clickArmed_) {
        clickArmed_ = false;
        if (rect().contains(pos))
            emit clicked();
    }
    emit mouseReleased(button, pos);
    // The popup follows the release, as the framework's context menu does: the release of a
    // press here, wherever over the window it lands (on a neighbour, on the see-through part).
    const QWidget *window = this->window();
    if (button == Qt::RightButton && popupMenu_ && window->rect().contains(mapTo(window, pos)))
        popupMenuAt(popupMenu_, event->globalPosition().toPoint());
}

void FrameworkControl::mouseDoubleClickEvent(QMouseEvent *event) {
    // Qt delivers the second press as this event alone: report it as a press too, but it
    // makes no second click.
    clickArmed_ = false;
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    emit mousePressed(event->button(), event->position().toPoint());
}

void FrameworkControl::contextMenuEvent(QContextMenuEvent *event) {
    // Mouse-made requests are served on the release above; the menu key opens the popup
    // here. Never pass it on: a control without a popup menu opens none.
    if (event->reason() != QContextMenuEvent::Mouse && popupMenu_)
        popupMenuAt(popupMenu_, event->globalPos());
    event->accept();
}

} // namespace dravik
