#include "platform/widgets/FrameworkControl.h"

#include "platform/widgets/AccessibleRoles.h"
#include "platform/widgets/Hints.h"
#include "platform/widgets/PopupMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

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
    if (showHint_)
        updateShownHint(this, hint); // a reading that answered after the hint came up
}

void FrameworkControl::setTakesKeyboard(bool on) {
    takesKeyboard_ = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void FrameworkControl::click() {
    if (isEnabled())
        emit clicked();
}

void FrameworkControl::setKeyboardInUse(bool on) {
    if (on == keyboardInUse_)
        return;
    keyboardInUse_ = on;
    if (auto *focused = qobject_cast<FrameworkControl *>(QApplication::focusWidget()))
        focused->update();
}

void FrameworkControl::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (takesKeyboard_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        setKeyboardInUse(true);
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    if (takesKeyboard_)
        setKeyboardInUse(true);
    QWidget::keyPressEvent(event);
}

void FrameworkControl::focusInEvent(QFocusEvent *event) {
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        setKeyboardInUse(true);
    update();
    QWidget::focusInEvent(event);
}

void FrameworkControl::focusOutEvent(QFocusEvent *event) {
    update();
    QWidget::focusOutEvent(event);
}

// A dotted frame of alternating white and black just inside the control: seen on any colour,
// and never the see-through key.
void FrameworkControl::paintFocusMark() {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::white, 0));
    p.drawRect(r);
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    p.drawRect(r);
}

bool FrameworkControl::event(QEvent *event) {
    // Whatever reaches a control may have changed it (shown, hidden, moved, resized, enabled,
    // a new font or screen); only a paint shows what is already so. A control moved while
    // hidden gets no event: its owner compares the place itself.
    if (event->type() != QEvent::Paint)
        noteChange();
    if (event->type() == QEvent::ToolTip) {
        if (showHint_)
            emit hintWanted(); // its owner may bring the hint up to date first
        if (showHint_ && !hint_.isEmpty()) {
            dravik::showHint(this, static_cast<QHelpEvent *>(event)->globalPos(), hint_);
            return true;
        }
        dravik::showHint(this, {}, {});
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Paint) {
        const bool painted = QWidget::event(event);
        if (takesKeyboard_ && keyboardInUse_ && hasFocus())
            paintFocusMark();
        return painted;
    }
    return QWidget::event(event);
}

void FrameworkControl::mousePressEvent(QMouseEvent *event) {
    setKeyboardInUse(false);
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
