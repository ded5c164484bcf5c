/*
 * Shows notices through the session bus's notification service and turns its signals back into the
 * outlet's hooks. show() sends the call without waiting; the reply brings the id under which the
 * notice is kept in shown_. Both signal slots look the id up there and pass over ids they do not
 * know, such as those of other programs' notifications. An entry stays until its closing signal
 * arrives. If there is no session bus at construction, show() does nothing.
 */
#include "alerts/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace dravik::alerts {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpen = QStringLiteral("open");
const QString kIgnore = QStringLiteral("ignore");
constexpr uint kDismissedByUser = 2;
} // namespace

// The service expects a flat list of key and label in turn, and sends the key back when a button
// is pressed; the labels can thus be translated while the keys stay fixed.
QStringList notifyActions(const NoticeMessage &message) {
    if (!message.about)
        return {};
    return {kOpen, QCoreApplication::translate("alerts", "Open"), kIgnore,
            QCoreApplication::translate("alerts", "Ignore this drive")};
}

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    connected_ = bus.isConnected();
    if (!connected_)
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifications::show(const NoticeMessage &message) {
    if (!connected_)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QStringList actions = notifyActions(message);
    QVariantMap hints;
    // The urgency hint has to travel as a D-Bus byte, hence uchar; 2 is critical and 1 normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(message.critical ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.olmesta.Dravik"));
    // Order and types follow the Notify signature. The 0 asks for a new notification instead of
    // replacing one, and -1 leaves the timeout to the server.
    call << QStringLiteral("Dravik") << uint(0) << QStringLiteral("drive-harddisk")
         << message.summary << message.body << actions << hints << int(-1);
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // Copied, as the reply comes after show() has returned and `message` may be gone.
    const std::optional<Notice> about = message.about;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, about](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                // No service, or one that refused: the strip shows the level all the same.
                if (reply.isError() || !about)
                    return;
                shown_[reply.value()] = *about;
            });
}

void DesktopNotifications::actionInvoked(uint id, const QString &action) {
    const auto it = shown_.find(id);
    if (it == shown_.end())
        return;
    const Notice notice = it->second; // the handlers may let other signals in
    if (action == kOpen && opened)
        opened(notice);
    else if (action == kIgnore && ignored)
        ignored(notice);
    // Acted on, it is done with; some servers (dunst) would keep it on the screen. Asking a
    // server that closed it already only gets an error back, which nobody waits for.
    QDBusMessage close = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                        QStringLiteral("CloseNotification"));
    close << id;
    QDBusConnection::sessionBus().asyncCall(close);
}

void DesktopNotifications::notificationClosed(uint id, uint reason) {
    const auto it = shown_.find(id);
    if (it == shown_.end())
        return;
    // Copied before the erase, which invalidates `it`.
    const Notice notice = it->second;
    shown_.erase(it);
    // Expiry and the CloseNotification call above come with other reasons, so neither counts as
    // the user turning the notice away.
    if (reason == kDismissedByUser && closedByUser)
        closedByUser(notice);
}

} // namespace dravik::alerts
