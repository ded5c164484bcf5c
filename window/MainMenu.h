#pragma once
// The main popup menu, PopupMenu1, and the handlers of its items. The rows and panels that
// name it get it from here.
#include <QObject>

class QMenu;
class QWidget;

namespace dravik {

class SettingsStore;

class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu(QWidget *window, SettingsStore &settings);

    QMenu *PopupMenu1() const { return PopupMenu1_; }

public slots:
    void Exit1Click();

private:
    QWidget *window_;
    SettingsStore &settings_;
    QMenu *PopupMenu1_;
};

} // namespace dravik
