#include "settings/SettingsStore.h"

#include "model/AppModel.h"
#include "model/KeepNumberChars.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/Dialogs.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsRules.h"
#include "settings/SetupPanel.h"
#include "settings/StoredTexts.h"
#include "settings/WindowTransparency.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <array>
#include <string>

namespace dravik {

using registry::Registry;
using registry::RegistryError;
using registry::RootKey;
using registry::ValueKind;

namespace {

QString fromStore(const std::string &s) { return QString::fromStdString(s); }
std::string toStore(const QString &s) { return s.toStdString(); }
std::string numberText(long long n) { return std::to_string(n); }

const std::array<TColor, 5> DefaultColors = {clFuchsia, clBlue, clYellow, clAqua, clLime};
const std::array<const char *, 5> ColorNames = {layout::Color1, layout::Color2, layout::Color3,
                                                layout::Color4, layout::Color5};

// The twelve main-key values as read; a missing value, or one that is not a string, is "".
struct StoredSettings {
    QString TypeFormat, ShowType, ShowSize;
    std::array<QString, 5> Colors;
    QString LabelType, Direction, Trans, UpdateTime;
};

// Opens a key without letting a failure end the load: a key that is not there reads as empty.
bool openForReading(Registry &reg, const std::string &key) {
    try {
        return reg.openKey(key, false);
    } catch (const std::exception &) {
        return false;
    }
}

void closeQuietly(Registry &reg) {
    try {
        reg.closeKey();
    } catch (const std::exception &) {
        // Nothing was written by the load, so there is nothing to lose here.
    }
}

StoredSettings readMainValues(Registry &reg) {
    auto read = [&reg](const char *name) { return fromStore(reg.readString(name)); };
    StoredSettings s;
    s.TypeFormat = read(layout::TypeFormat);
    s.ShowType = read(layout::ShowType);
    s.ShowSize = read(layout::ShowSize);
    for (std::size_t i = 0; i < ColorNames.size(); ++i)
        s.Colors[i] = read(ColorNames[i]);
    s.LabelType = read(layout::LabelType);
    s.Direction = read(layout::Direction);
    s.Trans = read(layout::Trans);
    s.UpdateTime = read(layout::UpdateTime);
    return s;
}

void readDrive(Registry &reg, int slot, AppModel &model, StoredTexts &texts) {
    model.label(slot) = texts.readLabel(slot, reg.readString(layout::Label));
    for (const std::string &name : reg.valueNames()) {
        // A link value of another type is as good as missing.
        if (layout::isLinkValueName(name) && reg.valueKind(name) == ValueKind::String)
            model.links(slot).append(QByteArray::fromStdString(reg.readString(name)));
    }
}

} // namespace

SettingsStore::SettingsStore(AppModel &model, SetupPanel &panel, QTimer &timer1,
                             WindowTransparency &window, Dialogs &dialogs)
    : model_(model), panel_(panel), timer1_(timer1), window_(window), notices_(dialogs) {}

void SettingsStore::LoadSettings() {
    SettingsModel &s = model_.settings;
    // Defaults for what a missing value leaves alone.
    s.SizeUnit = 1;
    s.ShowTypeIcon = true;
    s.ShowBar = true;
    for (FolderLinks &links : model_.DriveLinks)
        links.clear();
    s.BarDirection = false;

    Registry reg(std::string(), RootKey::LocalMachine);
    texts_.clear();

    // The main key and the 24 drive keys, the missing ones made in one commit. Without them
    // this start cannot save, but the program still starts on what it can read, and every
    // later save tries again.
    const QString keysHeadline =
        QCoreApplication::translate("settings", "Dravik cannot create its settings keys");
    const QString keysTail = QCoreApplication::translate(
        "settings", "It goes on with the settings it could read and tries again at every save.");
    loading_ = true;
    lastWriteWentThrough_ = true;
    bool keysToMake = false;
    try {
        reg.deferCommits();
        if (!reg.keyExists(layout::MainKey))
            reg.createKey(layout::MainKey);
        for (int slot = 1; slot <= DriveSlotCount; ++slot)
            if (!reg.keyExists(layout::driveKey(slot)))
                reg.createKey(layout::driveKey(slot));
        keysToMake = true;
    } catch (const std::exception &e) {
        lastWriteWentThrough_ = false;
        notices_.addFailure(keysHeadline, reg, e, keysTail);
    }
    const bool keysMade = lastWriteWentThrough_;

    // The main key's twelve values are taken first and applied after the drives, since
    // reading a drive opens that drive's key instead.
    StoredSettings stored;
    if (openForReading(reg, layout::MainKey)) {
        stored = readMainValues(reg);
        closeQuietly(reg);
    }

    // Labels and links of every drive.
    for (int slot = 1; slot <= DriveSlotCount; ++slot) {
        model_.label(slot).clear();
        if (openForReading(reg, layout::driveKey(slot))) {
            readDrive(reg, slot, model_, texts_);
            closeQuietly(reg);
        }
    }

    // The size unit: numbers keep only "-", "." and digits.
    s.SizeUnit = sizeUnitFrom(stored.TypeFormat);
    panel_.setUnit(s.SizeUnit);

    // The show/hide switches: an unknown first character leaves the default.
    if (auto on = showSwitchFrom(KeepNumberChars(stored.ShowType)))
        s.ShowTypeIcon = *on;
    panel_.setShowTypeIcon(s.ShowTypeIcon);
    if (auto on = showSwitchFrom(KeepNumberChars(stored.ShowSize)))
        s.ShowBar = *on;
    panel_.setShowBar(s.ShowBar);

    // The label mode, read from its first character unfiltered.
    s.LabelMode = labelModeFrom(stored.LabelType);
    panel_.setLabelMode(s.LabelMode);

    // The swatches: a missing or unreadable colour gives the swatch its default.
    const auto swatches = panel_.swatches();
    for (std::size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->setColor(colorFrom(stored.Colors[i]).value_or(DefaultColors[i]));

    // The colour variables follow the swatches.
    panel_.copyColorsTo(s);

    // The period box.
    const RefreshPeriod period = refreshPeriodFrom(stored.UpdateTime);
    panel_.Edit1()->setText(period.text);

    // The legend order: on only for exactly "1".
    s.BarDirection = barDirectionFrom(stored.Direction);

    // The window's transparency: "1" blends, other text makes it opaque, none leaves it.
    switch (transFrom(stored.Trans)) {
    case TransAction::Blend:
        window_.N50trans1Click();
        break;
    case TransAction::Opaque:
        window_.N0trans1Click();
        break;
    case TransAction::Keep:
        break;
    }

    // The refresh timer restarts with the loaded period.
    restartTimer(timer1_, period.intervalMs);

    // The legend takes the two bar colours and its order.
    panel_.Panel13()->setColor(panel_.Panel9()->color());
    panel_.Panel12()->setColor(panel_.Panel8()->color());
    panel_.setBarDirection(s.BarDirection);

    notices_.addProblems(reg);
    // Made once everything is read: the writer thread then has the store's document to itself.
    if (keysToMake)
        saves_.commit(reg, QueuedSaves::WhenBusy::Wait, {},
                      [this, path = QString::fromStdString(reg.path()), keysHeadline,
                       keysTail](const registry::SaveOutcome &outcome) {
                          told(outcome, path, keysHeadline, keysTail);
                      });
    loading_ = false;
    // With keys still being made, what the load met is told with their outcome, in one box.
    if (!keysToMake)
        notices_.tell(keysMade);
    lastWriteWentThrough_ = keysMade;
}

void SettingsStore::told(const registry::SaveOutcome &outcome, const QString &path,
                         const QString &headline, const QString &tail) {
    const bool saved = outcome.state == registry::SaveOutcome::State::Saved;
    if (!saved)
        notices_.addFailure(headline, path, QString::fromStdString(outcome.error), tail);
    notices_.addProblems(outcome.problems);
    lastWriteWentThrough_ = saved;
    if (!loading_)
        notices_.tell(saved);
}

bool SettingsStore::finishSaves() {
    // A little past the lock's deadline, so that a save still waiting is told.
    return saves_.finish(registry::kLockDeadline + std::chrono::milliseconds(300));
}

void SettingsStore::regist() {
    const SettingsModel &s = model_.settings;
    Registry reg(std::string(), RootKey::LocalMachine);
    const QString headline =
        QCoreApplication::translate("settings", "Dravik could not save its settings");
    try {
        // Everything goes to the disk in one commit: one rewrite of the file, not 25, and a
        // refused save leaves the file whole as it was.
        reg.deferCommits();
        // The twelve settings, each from its holder.
        reg.openKey(layout::MainKey, true);
        const auto swatches = panel_.swatches();
        for (std::size_t i = 0; i < swatches.size(); ++i)
            reg.writeString(ColorNames[i], numberText(swatches[i]->color()));
        auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
        reg.writeString(layout::LabelType, numberText(s.LabelMode));
        reg.writeString(layout::TypeFormat, numberText(s.SizeUnit));
        reg.writeString(layout::ShowType, flag(s.ShowTypeIcon));
        reg.writeString(layout::ShowSize, flag(s.ShowBar));
        // The period box's text as it stands, applied or not.
        reg.writeString(layout::UpdateTime, toStore(panel_.Edit1()->text()));
        reg.writeString(layout::Trans, flag(window_.isAlphaBlended()));
        reg.writeString(layout::Direction, flag(s.BarDirection));
        reg.closeKey();

        // Every drive's label; one the user did not change goes back as it was read.
        for (int slot = 1; slot <= DriveSlotCount; ++slot) {
            reg.openKey(layout::driveKey(slot), true);
            reg.writeString(layout::Label, texts_.labelToStore(slot, model_.label(slot)));
            reg.closeKey();
        }
        saves_.commit(reg, QueuedSaves::WhenBusy::Wait, {},
                      [this, path = QString::fromStdString(reg.path()), headline](
                          const registry::SaveOutcome &outcome) { told(outcome, path, headline); });
    } catch (const std::exception &e) {
        notices_.addFailure(headline, reg, e);
        notices_.addProblems(reg);
        notices_.tell(false);
        lastWriteWentThrough_ = false;
    }
}

void SettingsStore::SaveLinks(int slot, const QString &label) {
    if (slot < 1 || slot > DriveSlotCount)
        return;
    Registry reg(std::string(), RootKey::LocalMachine);
    const QString headline =
        QCoreApplication::translate("settings", "Dravik could not save the label of drive %1")
            .arg(QLatin1Char(driveLetter(slot)));
    try {
        reg.deferCommits();
        reg.openKey(layout::driveKey(slot), true);
        reg.writeString(layout::Label, texts_.labelToStore(slot, label));
        reg.closeKey();
        saves_.commit(reg, QueuedSaves::WhenBusy::Wait, {},
                      [this, path = QString::fromStdString(reg.path()), headline](
                          const registry::SaveOutcome &outcome) { told(outcome, path, headline); });
    } catch (const std::exception &e) {
        notices_.addFailure(headline, reg, e);
        notices_.addProblems(reg);
        notices_.tell(false);
        lastWriteWentThrough_ = false;
    }
}

} // namespace dravik
