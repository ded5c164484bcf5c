#include "alerts/LowSpaceAlerts.h"

#include "alerts/AlertsDialog.h"
#include "alerts/HistoryFolder.h"

#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace dravik::alerts {

namespace {
std::unique_ptr<NoticeOutlet> outletOr(std::unique_ptr<NoticeOutlet> given) {
    if (given)
        return given;
    return std::make_unique<DesktopNotifications>();
}
} // namespace

LowSpaceAlerts::LowSpaceAlerts(QWidget *window, Launcher &launcher, LowSpaceAlertsOptions options)
    : QObject(window), window_(window), storePath_(options.storePath),
      history_(options.historyFolder.empty() ? defaultHistoryFolder() : options.historyFolder),
      outlet_(outletOr(std::move(options.outlet))),
      monitor_(history_, *outlet_, launcher, std::move(options.now)) {
    monitor_.setSettings(loadAlertSettings(storePath_));
    // The history's trouble is never fatal: one line each where the program's messages go.
    monitor_.problem = [](const QString &problem) {
        std::fprintf(stderr, "dravik: %s\n", problem.toLocal8Bit().constData());
    };
    monitor_.settingsChanged = [this](const AlertSettings &s) {
        if (const std::string why = saveAlertSettings(s, storePath_); !why.empty())
            std::fprintf(stderr, "dravik: the alerts' settings were not saved: %s\n", why.c_str());
    };
    // From the event loop, once for all that asked meanwhile: the rows' layout pass lets
    // events run, and the asking may come from inside a notice's signal.
    monitor_.rowsChanged = [this] {
        if (rowsQueued_)
            return;
        rowsQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rowsQueued_ = false;
            if (rowsChanged)
                rowsChanged();
        });
    };
}

LowSpaceAlerts::~LowSpaceAlerts() { delete dialog_; }

void LowSpaceAlerts::LowSpaceAlerts1Click() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    std::map<std::string, QString> names;
    for (const std::string &identity : monitor_.settings().ignored)
        if (driveName)
            if (const QString name = driveName(identity); !name.isEmpty())
                names[identity] = name;
    // A window of its own, not a child of the see-through strip.
    dialog_ = new AlertsDialog(monitor_.settings(), names);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // Applied from the event loop: the rows' layout pass lets events run, and the dialog
    // closing itself must not be deleted under its own signals.
    connect(dialog_, &QDialog::accepted, this, [this] {
        QTimer::singleShot(0, this, [this, chosen = dialog_->settings()] { apply(chosen); });
    });
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void LowSpaceAlerts::apply(const AlertSettings &settings) {
    if (const std::string why = saveAlertSettings(settings, storePath_); !why.empty())
        std::fprintf(stderr, "dravik: the alerts' settings were not saved: %s\n", why.c_str());
    const std::uint64_t before = monitor_.revision();
    monitor_.setSettings(settings);
    if (monitor_.revision() != before && monitor_.rowsChanged)
        monitor_.rowsChanged();
}

} // namespace dravik::alerts
