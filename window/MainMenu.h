#pragma once
// The main popup menu, PopupMenu1, and the handlers of its window commands: the corners,
// transparency, always on top, the tray and Exit. The rows, panels and the tray icon that
// name it get it from here.
#include <QObject>
#include <QRect>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace dravik {

struct AppModel;
class CoolTrayIcon;
class SettingsStore;
class Transparency;

class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu(QWidget *window, AppModel &model, SettingsStore &settings, Transparency &transparency);

    QMenu *PopupMenu1() const { return PopupMenu1_; }
    CoolTrayIcon &CoolTrayIcon1() const { return *CoolTrayIcon1_; }
    // The item of that name ("OnTop1", "Hidetotray1"), for what shows its state.
    QAction *item(const char *name) const;

    // "About" and "Setup" open the slide-out panels; app/ connects them (unset: nothing).
    std::function<void()> about;
    std::function<void()> setup;
    // "Low space alerts..." opens the alerts' dialog; app/ connects it.
    std::function<void()> lowSpaceAlerts;
    // The work area the corners are taken from: the primary screen's, unless replaced (tests).
    std::function<QRect()> workArea;

public slots:
    void opRight1Click();
    void opBottom1Click();
    void OnTop1Click();
    void Hidetotray1Click();
    void CoolTrayIcon1Click();
    void Exit1Click();

private:
    QAction *addItem(QMenu *menu, const char *name, const QString &caption);
    void trayAvailabilityChanged(bool available);
    void minimizedToTray();

    QWidget *window_;
    AppModel &model_;
    SettingsStore &settings_;
    QMenu *PopupMenu1_;
    QAction *OnTop1_ = nullptr;
    QAction *Hidetotray1_ = nullptr;
    CoolTrayIcon *CoolTrayIcon1_ = nullptr;
};

} // namespace dravik
