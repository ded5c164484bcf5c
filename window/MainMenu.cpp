#include "window/MainMenu.h"

#include "model/AppModel.h"
#include "platform/system/ToolWindowHints.h"
#include "settings/SettingsStore.h"
#include "window/Placement.h"
#include "window/Transparency.h"
#include "window/TrayIcon.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace dravik {

namespace {

// Screen readers keep what they were told of a menu item: a changed check mark is told, or a
// reader could say the old state the next time the menu opens.
void tellCheckChanged(QAction *action) {
    for (QObject *o : action->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(o);
        if (!menu)
            continue;
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(menu, changed);
        event.setChild(int(menu->actions().indexOf(action)));
        QAccessible::updateAccessibility(&event);
    }
}
QString kHide() { return QCoreApplication::translate("window", "Hide to tray"); }
QString kShow() { return QCoreApplication::translate("window", "Show on Desktop"); }
QString kNoTray() {
    return QCoreApplication::translate(
        "window", "No notification area is running: the window would have no way back.");
}
} // namespace

MainMenu::MainMenu(QWidget *window, AppModel &model, SettingsStore &settings,
                   Transparency &transparency)
    : QObject(window), window_(window), model_(model), settings_(settings),
      PopupMenu1_(new QMenu(window)) {
    QMenu *m = PopupMenu1_;
    m->setObjectName(QStringLiteral("PopupMenu1"));
    m->setAccessibleName(QStringLiteral("Dravik"));
    m->setToolTipsVisible(true); // the reason a disabled item gives

    QMenu *place = m->addMenu(QCoreApplication::translate("window", "Go to place"));
    place->setObjectName(QStringLiteral("GotoTopRightAnchor1"));
    place->menuAction()->setObjectName(QStringLiteral("GotoTopRightAnchor1"));
    connect(addItem(place, "opRight1", QCoreApplication::translate("window", "Top Right")),
            &QAction::triggered, this, &MainMenu::opRight1Click);
    connect(addItem(place, "opBottom1", QCoreApplication::translate("window", "Bottom Right")),
            &QAction::triggered, this, &MainMenu::opBottom1Click);
    m->addSeparator()->setObjectName(QStringLiteral("N3"));
    connect(addItem(m, "N50trans1", QCoreApplication::translate("window", "50% trans...")),
            &QAction::triggered, this, [&transparency] { transparency.N50trans1Click(); });
    connect(addItem(m, "N0trans1", QCoreApplication::translate("window", "0% trans...")),
            &QAction::triggered, this, [&transparency] { transparency.N0trans1Click(); });
    OnTop1_ = addItem(m, "OnTop1", QCoreApplication::translate("window", "Always on top"));
    OnTop1_->setCheckable(true);
    // The handler flips the mark itself: undo Qt's own flip first.
    connect(OnTop1_, &QAction::triggered, this, [this] {
        OnTop1_->setChecked(!OnTop1_->isChecked());
        OnTop1Click();
    });
    Hidetotray1_ = addItem(m, "Hidetotray1", kHide());
    connect(Hidetotray1_, &QAction::triggered, this, &MainMenu::Hidetotray1Click);
    m->addSeparator()->setObjectName(QStringLiteral("N2"));
    connect(addItem(m, "Setup1", QCoreApplication::translate("window", "Setup")),
            &QAction::triggered, this, [this] {
                if (setup)
                    setup();
            });
    connect(addItem(m, "About1", QCoreApplication::translate("window", "About")),
            &QAction::triggered, this, [this] {
                if (about)
                    about();
            });
    m->addSeparator()->setObjectName(QStringLiteral("N1"));
    connect(
        addItem(m, "LowSpaceAlerts1", QCoreApplication::translate("window", "Low space alerts...")),
        &QAction::triggered, this, [this] {
            if (lowSpaceAlerts)
                lowSpaceAlerts();
        });
    connect(addItem(m, "Exit1", QCoreApplication::translate("window", "Exit")), &QAction::triggered,
            this, &MainMenu::Exit1Click);

    CoolTrayIcon1_ = new CoolTrayIcon(window, m);
    connect(CoolTrayIcon1_, &CoolTrayIcon::clicked, this, &MainMenu::CoolTrayIcon1Click);
    connect(CoolTrayIcon1_, &CoolTrayIcon::trayAvailabilityChanged, this,
            &MainMenu::trayAvailabilityChanged);
    connect(CoolTrayIcon1_, &CoolTrayIcon::minimized, this, &MainMenu::minimizedToTray);
    trayAvailabilityChanged(CoolTrayIcon1_->trayAvailable());
}

QAction *MainMenu::addItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction *MainMenu::item(const char *name) const {
    return PopupMenu1_->findChild<QAction *>(QString::fromLatin1(name));
}

void MainMenu::opRight1Click() {
    moveToTopRight(window_, workArea ? workArea() : primaryWorkArea());
}

void MainMenu::opBottom1Click() {
    moveToBottomRight(window_, workArea ? workArea() : primaryWorkArea());
}

// Not saved: every start begins as a normal window.
void MainMenu::OnTop1Click() {
    OnTop1_->setChecked(!OnTop1_->isChecked());
    tellCheckChanged(OnTop1_);
    const bool on = OnTop1_->isChecked();
    const QPoint at = window_->pos();
    ToolWindowHints::setStaysOnTop(window_, on);
    // The widget keeps the flag too, so that hiding and showing again keep the state.
    window_->overrideWindowFlags(window_->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    if (window_->pos() != at)
        window_->move(at);
    window_->update();
}

void MainMenu::Hidetotray1Click() {
    if (model_.OnDesktop) {
        // Without a notification area the window would have no way back.
        if (!CoolTrayIcon1_->trayAvailable())
            return;
        CoolTrayIcon1_->hideMainWindow();
        model_.OnDesktop = false;
        Hidetotray1_->setText(kShow());
    } else {
        CoolTrayIcon1_->showMainWindow();
        model_.OnDesktop = true;
        Hidetotray1_->setText(kHide());
    }
}

void MainMenu::CoolTrayIcon1Click() {
    CoolTrayIcon1_->showMainWindow();
    model_.OnDesktop = true;
    Hidetotray1_->setText(kHide());
}

// Minimised, the window goes to the tray as by "Hide to tray". With no tray it would be left
// without a task bar button and without an icon to come back by: it stays on the desktop.
void MainMenu::minimizedToTray() {
    if (!window_->isMinimized())
        return; // restored meanwhile
    if (model_.OnDesktop && CoolTrayIcon1_->trayAvailable())
        Hidetotray1Click();
    else if (model_.OnDesktop)
        window_->showNormal();
}

void MainMenu::trayAvailabilityChanged(bool available) {
    // The notification area went away while the window was hidden in it.
    if (!available && Hidetotray1_->text() == kShow())
        CoolTrayIcon1Click();
    // Hiding is offered only while there is an icon to come back by.
    Hidetotray1_->setEnabled(available);
    Hidetotray1_->setToolTip(available ? QString() : kNoTray());
}

// "Exit" keeps everything: all settings are saved before the program ends. The window goes
// first, so that a save waiting for another program's lock keeps nothing on the screen.
void MainMenu::Exit1Click() {
    window_->hide();
    CoolTrayIcon1_->setIconVisible(false);
    settings_.regist();
    settings_.finishSaves();
    QApplication::quit();
}

} // namespace dravik
