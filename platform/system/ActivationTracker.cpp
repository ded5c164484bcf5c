#include "platform/system/ActivationTracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace dravik {

ActivationTracker::ActivationTracker(QWidget *mainWindow) : QObject(mainWindow), main_(mainWindow) {
    mainWindow->installEventFilter(this);
    justShown_ = mainWindow->isVisible();
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            &ActivationTracker::focusWindowChanged);
}

bool ActivationTracker::isMainWindow(const QWindow *window) const {
    return main_ && window && main_->windowHandle() == window;
}

void ActivationTracker::focusWindowChanged(QWindow *focused) {
    // No focus: another program has it. A popup menu or tool tip belongs to whatever window
    // opened it and does not count as a window of its own.
    if (!focused)
        return;
    const Qt::WindowType type = focused->type();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return;
    if (!isMainWindow(focused)) {
        lastWasMain_ = false;
        return;
    }
    const bool fire = justShown_ || !lastWasMain_;
    justShown_ = false;
    lastWasMain_ = true;
    if (fire)
        emit activated();
}

bool ActivationTracker::eventFilter(QObject *watched, QEvent *event) {
    if (watched == main_ && event->type() == QEvent::Show) {
        justShown_ = true;
        // The framework activates the form it shows. Window managers need not focus a new
        // tool window by themselves (openbox does not), and the user's first click would then
        // count as the activation after showing.
        QTimer::singleShot(0, this, [this] {
            if (!main_ || !main_->isVisible())
                return;
            main_->activateWindow();
            // Hidden while it had the focus, the window may keep it throughout (the window
            // manager need not take it away): no change of focus will tell of this showing.
            if (justShown_ && isMainWindow(QGuiApplication::focusWindow()))
                focusWindowChanged(QGuiApplication::focusWindow());
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dravik
