#pragma once
// The main window: design-time properties, start-up, the refresh cycle and the Form events.
// It wires the rooms; their handlers live on their own objects.
#include "alerts/LowSpaceAlerts.h"
#include "model/AppModel.h"
#include "platform/door/OpticalDoor.h"
#include "platform/folders/FolderLister.h"
#include "platform/shell/Launcher.h"
#include "platform/volumes/VolumeQueries.h"
#include "platform/widgets/Dialogs.h"
#include "window/WindowState.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace dravik {

class AboutPanel;
class ActivationTracker;
class CdDoor;
class DriveStrip;
class DriveWatch;
class FavoriteLinks;
class LabelEditors;
class MainMenu;
class RefreshClock;
class SettingsStore;
class SetupActions;
class SetupPanel;
class ShellActions;
class SlidePanels;
class TipLine;
class ToolWindowHints;
class Transparency;
class WindowDrag;
class WindowShape;

// What the window is given from outside, so tests can hand in doubles.
struct TForm1Services {
    std::unique_ptr<volumes::VolumeQueries> volumes;
    std::unique_ptr<Dialogs> dialogs;                        // null: Qt's own dialogs
    std::unique_ptr<Launcher> launcher;                      // null: the desktop's own
    std::unique_ptr<OpticalDoor> door = nullptr;             // null: the dravik-door helper
    std::unique_ptr<folders::FolderLister> lister = nullptr; // null: the dravik-lister helper
    alerts::LowSpaceAlertsOptions alerts = {};               // the history, the notices
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(TForm1Services services);
    ~TForm1() override;

    AppModel &model() { return model_; }
    WindowState &windowState() { return windowState_; }
    QTimer &timer1() { return Timer1; }
    RefreshClock &refreshClock() { return *period_; }
    SettingsStore &settings() { return *settings_; }
    DriveStrip &strip() { return *strip_; }
    Transparency &transparency() { return *transparency_; }
    MainMenu &mainMenu() { return *mainMenu_; }
    FavoriteLinks &favoriteLinks() { return *links_; }
    LabelEditors &labelEditors() { return *labelEditors_; }
    WindowDrag &windowDrag() { return *drag_; }
    ShellActions &shellActions() { return *shell_; }
    CdDoor &cdDoor() { return *cdDoor_; }
    AboutPanel &aboutPanel() { return *about_; }
    SlidePanels &slidePanels() { return *slides_; }
    SetupActions &setupActions() { return *setupActions_; }
    TipLine &tipLine() { return *tips_; }
    alerts::LowSpaceAlerts &lowSpaceAlerts() { return *alerts_; }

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
    void wireLinks();
    void wireWindowHandlers();
    void wirePanels();
    void wireAlerts();

    AppModel model_;
    WindowState windowState_;
    QTimer Timer1;

    std::unique_ptr<volumes::VolumeQueries> volumes_;
    std::unique_ptr<RefreshClock> period_; // Timer1's period, where the volume layer keeps it
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Launcher> launcher_;
    std::unique_ptr<OpticalDoor> door_;
    std::unique_ptr<folders::FolderLister> lister_; // until wireLinks hands it to the folder list
    alerts::LowSpaceAlertsOptions alertsOptions_;   // until wireAlerts makes the alerts
    std::unique_ptr<Transparency> transparency_;
    std::unique_ptr<SetupPanel> setup_;
    std::unique_ptr<SettingsStore> settings_;
    MainMenu *mainMenu_ = nullptr;
    FavoriteLinks *links_ = nullptr; // made before the rows: gen asks it for the drive menus
    LabelEditors *labelEditors_ = nullptr;
    std::unique_ptr<WindowDrag> drag_;
    std::unique_ptr<ShellActions> shell_;
    std::unique_ptr<CdDoor> cdDoor_;
    std::unique_ptr<DriveStrip> strip_;
    std::unique_ptr<alerts::LowSpaceAlerts> alerts_; // after strip_: it writes the rows
    std::unique_ptr<DriveWatch> driveWatch_;         // after strip_: it refreshes the rows
    WindowShape *shape_ = nullptr;
    ActivationTracker *activation_ = nullptr;
    ToolWindowHints *toolHints_ = nullptr;
    AboutPanel *about_ = nullptr;
    SlidePanels *slides_ = nullptr;
    SetupActions *setupActions_ = nullptr;
    TipLine *tips_ = nullptr;
};

} // namespace dravik
