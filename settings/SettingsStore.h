#pragma once
// Loads every setting, label and link from the store at start-up and writes them back.
// Each operation opens its own store object and lets it go before returning.
#include "settings/QueuedSaves.h"
#include "settings/StoreNotices.h"
#include "settings/StoredTexts.h"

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

    // Start-up: defaults, the missing keys made in one commit, labels and links read, every
    // holder and mirror set, Timer1 restarted with the stored period, the legend arranged.
    // When the keys cannot be created the program goes on with what it could read and says so.
    void LoadSettings();

    // Writes the twelve settings and all 24 labels in one commit: all of them, or, when the
    // store refuses, none. A failed save does not stop later ones from trying again; each
    // cause of failure is shown once, not at every save that meets it. No save waits for
    // another program that holds the store's lock: it is queued until the lock is free (the
    // user is told once when that takes longer than the lock's deadline).
    void regist();

    // Writes one drive's label, queued as regist is.
    void SaveLinks(int slot, const QString &label);

    // Exit: lets the queued saves land, waiting at most the lock's deadline for them (the
    // event loop runs meanwhile). True when all of them landed.
    bool finishSaves();

    // Where this store's saves are queued; the favourites' writes join it.
    QueuedSaves &saves() { return saves_; }

    // The bytes labels and links were read from, for writing back unchanged ones as they were.
    const StoredTexts &storedTexts() const { return texts_; }

    // False while the last write to the store failed; the next save tries again all the same.
    bool canSave() const { return lastWriteWentThrough_; }

private:
    AppModel &model_;
    SetupPanel &panel_;
    QTimer &timer1_;
    WindowTransparency &window_;
    // Tells the outcome of a save (for a failure under headline, then tail).
    void told(const registry::SaveOutcome &outcome, const QString &path, const QString &headline,
              const QString &tail = {});

    StoreNotices notices_;
    QueuedSaves saves_;
    bool loading_ = false; // LoadSettings tells everything at its end
    StoredTexts texts_;
    bool lastWriteWentThrough_ = true;
};

} // namespace dravik
