#pragma once
// Loads every setting, label and link from the store at start-up and writes them back.
// Each operation opens its own store object and lets it go before returning.
#include <QString>
#include <QStringList>

class QTimer;

namespace dravik {

struct AppModel;
class Dialogs;
class SetupPanel;
class WindowTransparency;

class SettingsStore {
public:
    SettingsStore(AppModel &model, SetupPanel &panel, QTimer &timer1, WindowTransparency &window,
                  Dialogs &dialogs);

    // Start-up: defaults, the keys made sure of, labels and links read, every holder and
    // mirror set, Timer1 restarted with the stored period, the legend arranged. When the keys
    // cannot be created the program goes on with what it could read, says so once, and from
    // then on saves nothing.
    void LoadSettings();

    // Writes the twelve settings and all 24 labels. The first refused write is shown once and
    // ends the save; what was written before stays written.
    void regist();

    // Writes one drive's label.
    void SaveLinks(int slot, const QString &label);

    // False after a start-up that could not create the keys: saves are then skipped quietly.
    bool canSave() const { return canSave_; }

private:
    void showNotices(const QStringList &notices);

    AppModel &model_;
    SetupPanel &panel_;
    QTimer &timer1_;
    WindowTransparency &window_;
    Dialogs &dialogs_;
    bool canSave_ = true;
};

} // namespace dravik
