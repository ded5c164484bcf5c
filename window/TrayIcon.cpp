/*
 * Keeps the notification-area icon and tells its owner, by signals, of clicks, of the window being
 * minimised and of the area coming or going. It hides nothing by itself: the owner answers the
 * signals by calling hideMainWindow or showMainWindow. The last known availability is cached and
 * refreshed whenever the watch reports a possible change.
 */
#include "window/TrayIcon.h"

#include "strip/pictures/DrivePictures.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace dravik {

CoolTrayIcon::CoolTrayIcon(QWidget *mainWindow, QMenu *popupMenu)
    : QObject(mainWindow), window_(mainWindow), icon_(new QSystemTrayIcon(this)),
      probe_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
    icon_->setObjectName(QStringLiteral("CoolTrayIcon1"));
    icon_->setIcon(pictures::trayIcon());
    icon_->setToolTip(QStringLiteral("Dravik v. 1.0"));
    // The tray icon does not take ownership of the menu.
    icon_->setContextMenu(popupMenu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A double click also arrives as a click first; showing twice changes nothing.
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
    // Shown even without a notification area: it embeds itself when one starts later.
    icon_->show();
    // Set without a signal, since nobody can be connected yet: the owner must read trayAvailable()
    // once after construction.
    available_ = probe_();
    connect(&watch_, &TrayWatch::mayHaveChanged, this, &CoolTrayIcon::checkAvailability);
    watch_.start();
    mainWindow->installEventFilter(this);
}

CoolTrayIcon::~CoolTrayIcon() = default;

bool CoolTrayIcon::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange && window_->isMinimized())
        // Not inside the state change: the window system is still applying it.
        QMetaObject::invokeMethod(this, &CoolTrayIcon::minimized, Qt::QueuedConnection);
    // The event is only observed, so the window still handles its own state change.
    return QObject::eventFilter(watched, event);
}

void CoolTrayIcon::setIconVisible(bool on) {
    icon_->setVisible(on);
    if (on)
        watch_.start();
    else
        watch_.stop();
}

void CoolTrayIcon::setAvailabilityProbe(std::function<bool()> probe) {
    probe_ = std::move(probe);
    checkAvailability();
}

void CoolTrayIcon::checkAvailability() {
    const bool now = probe_();
    // The watch reports only that something may have changed; repeated answers stop here, so
    // listeners hear real transitions alone.
    if (now == available_)
        return;
    available_ = now;
    emit trayAvailabilityChanged(now);
}

void CoolTrayIcon::hideMainWindow() {
    if (window_)
        window_->hide();
}

void CoolTrayIcon::showMainWindow() {
    if (!window_)
        return;
    // show() alone would leave a minimised window minimised.
    if (window_->isMinimized())
        window_->showNormal();
    else
        window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace dravik
