#pragma once
// The small dialog of the low-space alerts, in the desktop's own style: alerts on or off,
// both levels' limits, notifications and forecasts on or off, and the ignored drives with a
// way to take them back. Every control has a mnemonic or is reached with Tab.
#include "alerts/AlertSettings.h"

#include <QDialog>
#include <functional>
#include <map>

class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;

namespace dravik::alerts {

class AlertsDialog : public QDialog {
    Q_OBJECT
public:
    // `names` tells how an ignored drive is shown (its letter and label where present now).
    AlertsDialog(const AlertSettings &settings, const std::map<std::string, QString> &names,
                 QWidget *parent = nullptr);

    // What the controls say now.
    AlertSettings settings() const;

private:
    void followEnabled();

    AlertSettings start_;
    QCheckBox *enabled_;
    QDoubleSpinBox *lowPercent_, *lowSize_, *criticalPercent_, *criticalSize_;
    QCheckBox *notifications_, *forecasts_;
    QListWidget *ignored_;
    QPushButton *unignore_;
};

} // namespace dravik::alerts
