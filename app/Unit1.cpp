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
#include "window/Placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>

namespace dravik {

TForm1::TForm1(TForm1Services services)
    : volumes_(std::move(services.volumes)), dialogs_(std::move(services.dialogs)) {
    if (!dialogs_)
        dialogs_ = std::make_unique<QtDialogs>(this);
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
    applyAlpha(); // alpha 150 until the settings say otherwise
    toolHints_ = new ToolWindowHints(this);
    shape_ = new WindowShape(this, toQColor(clMaroon));
    activation_ = new ActivationTracker(this);
    connect(activation_, &ActivationTracker::activated, this, &TForm1::FormActivate);

    Timer1.setInterval(10000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start();

    buildPopupMenu();
    setup_ = std::make_unique<SetupPanel>(this);
    settings_ = std::make_unique<SettingsStore>(model_, *setup_, Timer1, *this, *dialogs_);
    settings_->LoadSettings();

    model_.flags.OnDesktop = true;

    Panel *unitButton = setup_->Panel15();
    strip_ = std::make_unique<DriveStrip>(this, model_, *volumes_,
                                          [unitButton] { return unitButton->caption(); });
    strip_->gen(PopupMenu1);
}

void TForm1::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *exit = PopupMenu1->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &TForm1::Exit1Click);
}

void TForm1::refresh() {
    strip_->disks();
    strip_->hides();
}

void TForm1::Timer1Timer() {
    if (model_.flags.OnDesktop)
        strip_->disks();
    if (model_.flags.OnDesktop)
        strip_->hides();
    QCoreApplication::processEvents();
}

void TForm1::FormShow() {
    model_.flags.OnDesktop = true;
    Timer1Timer();
}

void TForm1::FormActivate() {
    if (!isVisible()) // a focus change that arrives after the window was hidden to the tray
        return;
    model_.settings.DigitsColor = setup_->Panel10()->color();
    model_.settings.UsedColor = setup_->Panel9()->color();
    model_.settings.FreeColor = setup_->Panel8()->color();
    model_.settings.BorderColor = setup_->Panel11()->color();
    model_.settings.LabelColor = setup_->Panel20()->color();
    model_.flags.AboutOpen = false;
    model_.flags.SetupOpen = false;
    moveToTopRight(this);
    refresh();
}

void TForm1::FormHide() { model_.flags.OnDesktop = false; }

void TForm1::Exit1Click() {
    settings_->regist();
    QApplication::quit();
}

void TForm1::N50trans1Click() {
    alphaBlendValue_ = 150;
    alphaBlend_ = true;
    applyAlpha();
}

void TForm1::N0trans1Click() {
    alphaBlendValue_ = 255;
    alphaBlend_ = false;
    applyAlpha();
}

void TForm1::applyAlpha() { setWindowOpacity(alphaBlend_ ? alphaBlendValue_ / 255.0 : 1.0); }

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
