#pragma once
// The low-space alerts as the main window wires them: the history in the XDG state folder,
// the desktop's notification service, the monitor the drive scan tells of each row, and the
// main menu's "Low space alerts..." with its dialog, saved under the alerts' own key.
#include "alerts/AlertMonitor.h"
#include "alerts/AlertsDialog.h"
#include "alerts/DesktopNotifications.h"
#include "alerts/FreeSpaceHistory.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace dravik {
class Launcher;
}

namespace dravik::alerts {

struct LowSpaceAlertsOptions {
    std::string historyFolder;                      // "": defaultHistoryFolder()
    std::string storePath;                          // "": the default store
    std::unique_ptr<NoticeOutlet> outlet = nullptr; // null: the desktop's service
    std::function<std::int64_t()> now;              // Unix seconds; unset: the clock
};

class LowSpaceAlerts : public QObject {
    Q_OBJECT
public:
    LowSpaceAlerts(QWidget *window, Launcher &launcher, LowSpaceAlertsOptions options = {});
    ~LowSpaceAlerts() override;

    RowAlerts &rows() { return monitor_; }
    AlertMonitor &monitor() { return monitor_; }
    NoticeOutlet &outlet() { return *outlet_; }
    // The rows should be written again (a new sample, changed settings).
    std::function<void()> rowsChanged;
    // An ignored drive's name as shown in the dialog, where it is present now.
    std::function<QString(const std::string &identity)> driveName;

    // The main menu's "Low space alerts...": opens the dialog (or raises the open one).
    void LowSpaceAlerts1Click();
    AlertsDialog *dialog() const { return dialog_; }

private:
    void apply(const AlertSettings &settings);

    QWidget *window_;
    std::string storePath_;
    FreeSpaceHistory history_;
    std::unique_ptr<NoticeOutlet> outlet_;
    AlertMonitor monitor_;
    QPointer<AlertsDialog> dialog_;
    bool rowsQueued_ = false;
};

} // namespace dravik::alerts
