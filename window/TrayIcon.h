#pragma once
// CoolTrayIcon1: the notification-area icon with its hint, picture and menu, and the two
// operations that hide the main window to it and show the window again.
#include "platform/system/TrayWatch.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace dravik {

class CoolTrayIcon : public QObject {
    Q_OBJECT
public:
    CoolTrayIcon(QWidget *mainWindow, QMenu *popupMenu);
    ~CoolTrayIcon() override;

    QSystemTrayIcon *icon() const { return icon_; }
    // IconVisible: on from start-up until the program ends.
    void setIconVisible(bool on);

    // Whether a notification area is there to hide into. Watched all the time: a panel may
    // start, or end, after the program.
    bool trayAvailable() const { return available_; }
    // Replaces the question put to the desktop (tests); asked again at once.
    void setAvailabilityProbe(std::function<bool()> probe);

    // Nothing of the program left on the desktop or the task bar but the icon.
    void hideMainWindow();
    // Back on the desktop, in front, and out of a minimised state.
    void showMainWindow();

signals:
    void clicked(); // a click or a double click on the icon
    // MinimizeToTray: the main window was minimised (the window manager's iconify); told once
    // the minimising is done, for the window to be hidden to the tray.
    void minimized();
    void trayAvailabilityChanged(bool available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkAvailability();

    QPointer<QWidget> window_;
    QSystemTrayIcon *icon_;
    TrayWatch watch_;
    std::function<bool()> probe_;
    bool available_ = false;
};

} // namespace dravik
