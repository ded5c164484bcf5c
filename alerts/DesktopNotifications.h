#pragma once
// The desktop's notification service (org.freedesktop.Notifications on the session bus),
// through Qt DBus. Every call is asynchronous, so a slow or missing service never holds the
// window up; with no service on the bus the notices are simply not shown.
#include "alerts/Notices.h"

#include <QObject>
#include <functional>
#include <map>

namespace dravik::alerts {

// Where notices go; the monitor talks to this, tests may put a recorder in its place.
class NoticeOutlet {
public:
    virtual ~NoticeOutlet() = default;
    virtual void show(const NoticeMessage &message) = 0;

    // What the user did with a drive's notice: its actions, or closing it.
    std::function<void(const Notice &)> opened;
    std::function<void(const Notice &)> ignored;
    std::function<void(const Notice &)> closedByUser;
};

// The actions the service is given with a message, as key and caption pairs: a drive's notice
// can open the drive or ignore it, a summing-up has none.
QStringList notifyActions(const NoticeMessage &message);

class DesktopNotifications : public QObject, public NoticeOutlet {
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject *parent = nullptr);
    void show(const NoticeMessage &message) override;
    // Whether the service's answer naming this notice has come in (what the user does with
    // it is heard from then on).
    bool knows(uint id) const { return shown_.count(id) > 0; }

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    bool connected_ = false;
    std::map<uint, Notice> shown_; // by the service's id, those about a drive
};

} // namespace dravik::alerts
