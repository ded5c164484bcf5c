#include "app/Unit1.h"

#include "platform/system/ActivationTracker.h"
#include "platform/system/ToolWindowHints.h"
#include "platform/system/WindowShape.h"
#include "platform/volumes/VolumeQueries.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/QtDialogs.h"
#include "platform/widgets/WindowFont.h"
#include "settings/SettingsStore.h"
#include "settings/SetupPanel.h"
#include "strip/DriveStrip.h"
#include "window/MainMenu.h"
#include "window/Placement.h"
#include "window/Transparency.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

namespace dravik {

TForm1::TForm1(TForm1Services services)
    : volumes_(std::move(services.volumes)), dialogs_(std::move(services.dialogs)),
      launcher_(std::move(services.launcher)) {
    if (!dialogs_)
        dialogs_ = std::make_unique<QtDialogs>(this);
    if (!launcher_)
        launcher_ = std::make_unique<DesktopLauncher>();
    FormCreate();
}

TForm1::~TForm1() = default;

// Design-time properties, then the start-up steps after the guard (which main() ran first).
void TForm1::FormCreate() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dravik"));
    // A frameless tool window: no title bar, no task bar button, no pager entry.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFixedSize(422, 354);
    move(436, 300);
    setFont(windowFont());
    transparency_ = std::make_unique<Transparency>(this); // alpha 150 until the settings load
    toolHints_ = new ToolWindowHints(this);
    shape_ = new WindowShape(this, toQColor(clMaroon));
    activation_ = new ActivationTracker(this);
    connect(activation_, &ActivationTracker::activated, this, &TForm1::FormActivate);

    Timer1.setInterval(10000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start();

    setup_ = std::make_unique<SetupPanel>(this);
    settings_ = std::make_unique<SettingsStore>(model_, *setup_, Timer1, *transparency_, *dialogs_);
    mainMenu_ = new MainMenu(this, *settings_);
    settings_->LoadSettings();

    model_.OnDesktop = true;

    strip_ = std::make_unique<DriveStrip>(this, model_, *volumes_);
    strip_->gen(mainMenu_->PopupMenu1());
    // A drive probe that cannot run is told once, in the program's error box.
    strip_->scan().setProblemReport(
        [this](const QString &problem) { dialogs_->showError(problem); });
}

void TForm1::refresh() {
    strip_->disks();
    strip_->hides();
}

// The layout pass lets pending events run once; the tick returns to the event loop right
// after it, so it needs no second round of its own.
void TForm1::Timer1Timer() {
    if (model_.OnDesktop)
        strip_->disks();
    if (model_.OnDesktop)
        strip_->hides();
}

void TForm1::FormShow() {
    model_.OnDesktop = true;
    Timer1Timer();
}

void TForm1::FormActivate() {
    if (!isVisible()) // a focus change that arrives after the window was hidden to the tray
        return;
    setup_->copyColorsTo(model_.settings);
    windowState_.AboutOpen = false;
    windowState_.SetupOpen = false;
    moveToTopRight(this);
    refresh();
}

void TForm1::FormHide() { model_.OnDesktop = false; }

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm1::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

// Closed from outside (the session ending, the window manager): nothing is saved.
void TForm1::closeEvent(QCloseEvent *event) {
    event->accept();
    QApplication::quit();
}

void TForm1::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(clMaroon));
}

} // namespace dravik
