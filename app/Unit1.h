#pragma once
// The main window: design-time properties, start-up, the refresh cycle and the Form events.
// It wires the rooms; their handlers live on their own objects.
#include "model/AppModel.h"
#include "platform/shell/Launcher.h"
#include "platform/volumes/VolumeQueries.h"
#include "platform/widgets/Dialogs.h"
#include "window/WindowState.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace dravik {

class ActivationTracker;
class DriveStrip;
class MainMenu;
class SettingsStore;
class SetupPanel;
class ToolWindowHints;
class Transparency;
class WindowShape;

// What the window is given from outside, so tests can hand in doubles.
struct TForm1Services {
    std::unique_ptr<volumes::VolumeQueries> volumes;
    std::unique_ptr<Dialogs> dialogs;   // null: Qt's own dialogs
    std::unique_ptr<Launcher> launcher; // null: the desktop's own
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(TForm1Services services);
    ~TForm1() override;

    AppModel &model() { return model_; }
    WindowState &windowState() { return windowState_; }
    QTimer &timer1() { return Timer1; }
    SettingsStore &settings() { return *settings_; }
    DriveStrip &strip() { return *strip_; }
    Transparency &transparency() { return *transparency_; }
    MainMenu &mainMenu() { return *mainMenu_; }

    // One refresh: the scan, then the layout pass.
    void refresh();

public slots:
    void Timer1Timer();
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormHide();

    AppModel model_;
    WindowState windowState_;
    QTimer Timer1;

    std::unique_ptr<volumes::VolumeQueries> volumes_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Launcher> launcher_;
    std::unique_ptr<Transparency> transparency_;
    std::unique_ptr<SetupPanel> setup_;
    std::unique_ptr<SettingsStore> settings_;
    MainMenu *mainMenu_ = nullptr;
    std::unique_ptr<DriveStrip> strip_;
    WindowShape *shape_ = nullptr;
    ActivationTracker *activation_ = nullptr;
    ToolWindowHints *toolHints_ = nullptr;
};

} // namespace dravik
