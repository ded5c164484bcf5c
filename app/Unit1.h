#pragma once
// The main window: design-time properties, start-up, the refresh cycle and the ways the
// program ends. It wires the rooms; the work is theirs.
#include "model/AppModel.h"
#include "platform/volumes/VolumeQueries.h"
#include "platform/widgets/Dialogs.h"
#include "settings/WindowTransparency.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QMenu;

namespace dravik {

class ActivationTracker;
class DriveStrip;
class SettingsStore;
class SetupPanel;
class ToolWindowHints;
class WindowShape;

// What the window is given from outside, so tests can hand in doubles.
struct TForm1Services {
    std::unique_ptr<volumes::VolumeQueries> volumes;
    std::unique_ptr<Dialogs> dialogs; // null: Qt's own dialogs
};

class TForm1 : public QWidget, public WindowTransparency {
    Q_OBJECT
public:
    explicit TForm1(TForm1Services services);
    ~TForm1() override;

    AppModel &model() { return model_; }
    QTimer &timer1() { return Timer1; }
    SettingsStore &settings() { return *settings_; }
    DriveStrip &strip() { return *strip_; }

    // One refresh: the scan, then the layout pass.
    void refresh();

    // WindowTransparency: the "50% trans..." and "0% trans..." actions.
    void N50trans1Click() override;
    void N0trans1Click() override;
    bool isAlphaBlended() const override { return alphaBlend_; }

public slots:
    void Timer1Timer();
    void FormActivate();
    void Exit1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormHide();
    void FormClose();
    void buildPopupMenu();
    void applyAlpha();

    AppModel model_;
    QTimer Timer1;
    bool alphaBlend_ = true;
    int alphaBlendValue_ = 150;

    std::unique_ptr<volumes::VolumeQueries> volumes_;
    std::unique_ptr<Dialogs> dialogs_;
    QMenu *PopupMenu1 = nullptr;
    std::unique_ptr<SetupPanel> setup_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<DriveStrip> strip_;
    WindowShape *shape_ = nullptr;
    ActivationTracker *activation_ = nullptr;
    ToolWindowHints *toolHints_ = nullptr;
};

} // namespace dravik
