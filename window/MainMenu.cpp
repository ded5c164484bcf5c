#include "window/MainMenu.h"

#include "settings/SettingsStore.h"

#include <QApplication>
#include <QMenu>

namespace dravik {

MainMenu::MainMenu(QWidget *window, SettingsStore &settings)
    : QObject(window), window_(window), settings_(settings), PopupMenu1_(new QMenu(window)) {
    PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *exit = PopupMenu1_->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &MainMenu::Exit1Click);
}

// "Exit" keeps everything: all settings are saved before the program ends.
void MainMenu::Exit1Click() {
    settings_.regist();
    QApplication::quit();
}

} // namespace dravik
