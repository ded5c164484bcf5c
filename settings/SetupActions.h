#pragma once
// What the Setup panel's controls do: pick or reset a colour, step the label mode, swap the
// legend, step the unit, switch icons and bars, apply the period, and keep the clock going.
// Each change takes effect at once through the refresh app/ hands in; most are saved at once.
#include "platform/widgets/Colors.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QLineEdit;

namespace dravik {

struct AppModel;
struct SettingsModel;
class Dialogs;
class Panel;
class SettingsStore;
class SetupPanel;

// The strip's two passes, which this room cannot reach itself.
struct SetupRefresh {
    std::function<void()> hides; // the layout pass
    std::function<void()> disks; // the drive scan
};

class SetupActions : public QObject {
    Q_OBJECT
public:
    SetupActions(SetupPanel &panel, AppModel &model, SettingsStore &store, QTimer &timer1,
                 Dialogs &dialogs, SetupRefresh refresh, QObject *parent = nullptr);

    // Ticks only while the panel is shown.
    QTimer &timer6() { return Timer6; }

public slots:
    // Colour swatches: the colour dialog, preset with the swatch's colour.
    void Panel8Click();
    void Panel9Click();
    void Panel10Click();
    void Panel11Click();
    void Panel20Click(); // with Ctrl held, the label-mode step instead
    void Panel20DblClick();
    // Captions that bring a colour back to its default.
    void Label131Click();
    void Label133Click();
    void Label135Click();
    void BorderCaptionClick();
    void Label18Click();
    void Panel12Click(); // the legend's order
    void Panel15Click(); // next size unit
    void Panel16Click(); // drive-type icons on or off
    void Panel17Click(); // usage bars on or off
    // The period box's keys; true when the key was Enter and has been handled here.
    bool Edit1KeyPress(QChar key);
    void Timer6Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clockShown();
    void pickColor(Panel *swatch, TColor SettingsModel::*copy, Panel *legend);
    void resetColor(Panel *swatch, TColor SettingsModel::*copy, TColor color, Panel *legend,
                    bool save);
    void labelModeStep();
    void layoutScanLayout();
    void bindControls();

    SetupPanel &panel_;
    AppModel &model_;
    SettingsStore &store_;
    QTimer &timer1_;
    Dialogs &dialogs_;
    SetupRefresh refresh_;
    QTimer Timer6;
};

} // namespace dravik
