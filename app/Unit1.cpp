#include "app/Unit1.h"

#include "app/RefreshClock.h"
#include "links/FavoriteLinks.h"
#include "links/LabelEditors.h"
#include "platform/door/HelperDoor.h"
#include "platform/folders/HelperLister.h"
#include "platform/system/ActivationTracker.h"
#include "platform/system/ToolWindowHints.h"
#include "platform/system/WindowShape.h"
#include "platform/volumes/VolumeQueries.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/QtDialogs.h"
#include "platform/widgets/WindowFont.h"
#include "settings/SettingsStore.h"
#include "settings/SetupActions.h"
#include "settings/SetupPanel.h"
#include "strip/DriveStrip.h"
#include "strip/DriveWatch.h"
#include "window/CdDoor.h"
#include "window/MainMenu.h"
#include "window/Placement.h"
#include "window/ShellActions.h"
#include "window/Transparency.h"
#include "window/WindowDrag.h"
#include "window/panels/AboutPanel.h"
#include "window/panels/PanelSurfaces.h"
#include "window/panels/SlidePanels.h"
#include "window/panels/TipLine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

namespace dravik {

TForm1::TForm1(TForm1Services services)
    : volumes_(std::move(services.volumes)), dialogs_(std::move(services.dialogs)),
      launcher_(std::move(services.launcher)), door_(std::move(services.door)),
      lister_(std::move(services.lister)), alertsOptions_(std::move(services.alerts)) {
    if (!dialogs_)
        dialogs_ = std::make_unique<QtDialogs>(this);
    if (!launcher_)
        launcher_ = std::make_unique<DesktopLauncher>();
    if (!door_)
        door_ = std::make_unique<HelperDoor>();
    if (!lister_)
        lister_ = std::make_unique<folders::HelperLister>();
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
    period_ =
        std::make_unique<RefreshClock>(Timer1, *volumes_, [this] { return model_.OnDesktop; });
    // Where the volume layer keeps the period, it reads the drives and Timer1 does not tick.
    connect(&Timer1, &QTimer::timeout, this, [this] {
        if (period_->keptByVolumes())
            period_->update();
        else
            Timer1Timer();
    });
    Timer1.start();

    setup_ = std::make_unique<SetupPanel>(this);
    settings_ = std::make_unique<SettingsStore>(model_, *setup_, Timer1, *transparency_, *dialogs_);
    mainMenu_ = new MainMenu(this, model_, *settings_, *transparency_);
    settings_->LoadSettings();

    model_.OnDesktop = true;

    strip_ = std::make_unique<DriveStrip>(this, model_, *volumes_);
    wireLinks();
    strip_->gen(mainMenu_->PopupMenu1(), links_->menuFactory());
    links_->stackOverRows();
    wireWindowHandlers();
    wirePanels();
    wireAlerts();
    // A drive probe that cannot run is told once, in the program's error box.
    strip_->scan().setProblemReport(
        [this](const QString &problem) { dialogs_->showError(problem); });
    // A drive mounted or unmounted gets or loses its row at once, whatever the period.
    driveWatch_ = std::make_unique<DriveWatch>(
        *volumes_, [this] { return model_.OnDesktop; }, [this] { Timer1Timer(); });
}

// The rows' drag, double clicks and door, on the window room's objects.
void TForm1::wireWindowHandlers() {
    drag_ = std::make_unique<WindowDrag>(this, windowState_);
    shell_ = std::make_unique<ShellActions>(this, *volumes_, *launcher_);
    cdDoor_ = std::make_unique<CdDoor>(*volumes_, *door_);
    drag_->bindTo(strip_->handlers());
    shell_->bindTo(strip_->handlers());
    cdDoor_->bindTo(strip_->handlers());
}

// The slide-out panels, the tip line and the Setup panel's actions.
void TForm1::wirePanels() {
    about_ = new AboutPanel(this, *launcher_);
    slides_ = new SlidePanels(this, windowState_, *transparency_, *about_, *setup_, *settings_);
    setupActions_ =
        new SetupActions(*setup_, model_, *settings_, Timer1, *dialogs_,
                         {[this] { strip_->hides(); }, [this] { strip_->disks(); }}, this);
    tips_ = new TipLine(this);
    tips_->Image26()->lower(); // beneath the first row, as designed
    tips_->bindTo(strip_->handlers());
    mainMenu_->about = [slides = slides_] { slides->About1Click(); };
    mainMenu_->setup = [slides = slides_] { slides->Setup1Click(); };
    bindPanelSurfaces(about_->surfaces(), *drag_, mainMenu_->PopupMenu1());
    bindPanelSurfaces(setupSurfaces(*setup_), *drag_, mainMenu_->PopupMenu1());
}

// The low-space alerts: told of every row the scan writes, their dialog in the main menu.
void TForm1::wireAlerts() {
    alerts_ = std::make_unique<alerts::LowSpaceAlerts>(this, *launcher_, std::move(alertsOptions_));
    strip_->scan().setAlerts(&alerts_->rows());
    alerts_->rowsChanged = [this] {
        if (model_.OnDesktop)
            refresh();
    };
    alerts_->monitor().beforeSampling = [this] { refresh(); };
    alerts_->driveName = [this](const std::string &identity) {
        for (int n = 1; n <= DriveSlotCount; ++n)
            if (volumes_->identity(driveLetter(n)) == identity) {
                const QString label = model_.label(n);
                return QString(QLatin1Char(driveLetter(n))) + QLatin1Char(':') +
                       (label.isEmpty() ? QString() : QLatin1Char(' ') + label);
            }
        return QString();
    };
    mainMenu_->lowSpaceAlerts = [a = alerts_.get()] { a->LowSpaceAlerts1Click(); };
}

// The drive menus, the link panels and the label editors, on the links room's objects.
void TForm1::wireLinks() {
    labelEditors_ = new LabelEditors(
        {this, &model_,
         [this](int slot, const QString &label) { settings_->SaveLinks(slot, label); },
         [this] {
             strip_->hides();
             strip_->disks();
             strip_->hides();
         }});
    links_ = new FavoriteLinks(
        {this, &model_, dialogs_.get(), launcher_.get(), mainMenu_->PopupMenu1(),
         &strip_->handlers(),
         [this](int slot) {
             return QByteArray::fromStdString(volumes_->mountPoint(driveLetter(slot)));
         },
         [editors = labelEditors_](int slot) { editors->open(slot); }, std::move(lister_),
         &settings_->saves()});
    labelEditors_->bindTo(strip_->handlers());
}

void TForm1::refresh() { strip_->refresh(); }

// The layout pass lets pending events run once; the tick returns to the event loop right
// after it, so it needs no second round of its own. Nothing runs between the scan and the
// pass, so OnDesktop is asked once.
void TForm1::Timer1Timer() {
    if (model_.OnDesktop)
        strip_->refresh();
}

void TForm1::FormShow() {
    model_.OnDesktop = true;
    if (alerts_)
        alerts_->monitor().setLive(true);
    period_->update();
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

void TForm1::FormHide() {
    model_.OnDesktop = false;
    if (alerts_)
        alerts_->monitor().setLive(false); // the drives are not read while hidden
    period_->update();
}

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
