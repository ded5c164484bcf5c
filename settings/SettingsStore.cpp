#include "settings/SettingsStore.h"

#include "model/AppModel.h"
#include "model/KeepNumberChars.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/Dialogs.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsRules.h"
#include "settings/SetupPanel.h"
#include "settings/WindowTransparency.h"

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
bool openForReading(Registry &reg, const std::string &key, bool canCreate) {
    try {
        return reg.openKey(key, canCreate);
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

void readDrive(Registry &reg, int slot, AppModel &model) {
    model.label(slot) = fromStore(reg.readString(layout::Label));
    for (const std::string &name : reg.valueNames()) {
        // A link value of another type is as good as missing.
        if (layout::isLinkValueName(name) && reg.valueKind(name) == ValueKind::String)
            model.links(slot).append(fromStore(reg.readString(name)));
    }
}

// What failed, naming the store's file even where the error itself does not.
QStringList failureNotice(const QString &headline, const Registry &reg, const std::exception &e) {
    const QString path = fromStore(reg.path());
    const QString what = fromStore(e.what());
    if (what.contains(path))
        return {headline + u':', what};
    return {QStringLiteral("%1 (%2):").arg(headline, path), what};
}

QStringList problemsOf(Registry &reg) {
    QStringList notices;
    for (const std::string &p : reg.takeProblems())
        notices << fromStore(p);
    return notices;
}

} // namespace

SettingsStore::SettingsStore(AppModel &model, SetupPanel &panel, QTimer &timer1,
                             WindowTransparency &window, Dialogs &dialogs)
    : model_(model), panel_(panel), timer1_(timer1), window_(window), dialogs_(dialogs) {}

void SettingsStore::showNotices(const QStringList &notices) {
    if (!notices.isEmpty())
        dialogs_.showError(notices.join(u'\r'));
}

void SettingsStore::LoadSettings() {
    SettingsModel &s = model_.settings;
    // 1. Defaults.
    s.SizeUnit = 1;
    s.ShowTypeIcon = true;
    s.ShowBar = true;
    for (QStringList &links : model_.DriveLinks)
        links.clear();
    s.BarDirection = false;

    Registry reg(std::string(), RootKey::LocalMachine);
    QStringList notices;

    // 2. Make sure the main key and the 24 drive keys exist. Without them nothing can be
    // saved later, but the program still starts on what it can read.
    try {
        if (!reg.keyExists(layout::MainKey))
            reg.createKey(layout::MainKey);
        for (int slot = 1; slot <= DriveSlotCount; ++slot)
            if (!reg.keyExists(layout::driveKey(slot)))
                reg.createKey(layout::driveKey(slot));
    } catch (const std::exception &e) {
        canSave_ = false;
        notices << failureNotice(QStringLiteral("Dravik cannot create its settings keys"), reg, e)
                << QStringLiteral(
                       "It goes on with the settings it could read and saves no changes.");
    }

    // 3 and 5. The main key's values; step 4 needs the key of each drive open in turn, so the
    // twelve values are taken now and applied after the drives.
    StoredSettings stored;
    if (openForReading(reg, layout::MainKey, canSave_)) {
        stored = readMainValues(reg);
        closeQuietly(reg);
    }

    // 4. Labels and links of every drive.
    for (int slot = 1; slot <= DriveSlotCount; ++slot) {
        model_.label(slot).clear();
        if (openForReading(reg, layout::driveKey(slot), canSave_)) {
            readDrive(reg, slot, model_);
            closeQuietly(reg);
        }
    }

    // 6, 7. The size unit.
    s.SizeUnit = sizeUnitFrom(stored.TypeFormat);
    panel_.setUnit(s.SizeUnit);

    // 8, 9. The show/hide switches: an unknown first character leaves the default.
    if (auto on = showSwitchFrom(KeepNumberChars(stored.ShowType)))
        s.ShowTypeIcon = *on;
    panel_.setShowTypeIcon(s.ShowTypeIcon);
    if (auto on = showSwitchFrom(KeepNumberChars(stored.ShowSize)))
        s.ShowBar = *on;
    panel_.setShowBar(s.ShowBar);

    // 10. The label mode.
    s.LabelMode = labelModeFrom(stored.LabelType);
    panel_.setLabelMode(s.LabelMode);

    // 11. The swatches.
    const auto swatches = panel_.swatches();
    for (std::size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->setColor(colorFrom(stored.Colors[i]).value_or(DefaultColors[i]));

    // 12. The colour variables follow the swatches.
    panel_.copyColorsTo(s);

    // 13. The period box.
    const RefreshPeriod period = refreshPeriodFrom(stored.UpdateTime);
    panel_.Edit1()->setText(period.text);

    // 14. The legend order.
    s.BarDirection = barDirectionFrom(stored.Direction);

    // 15. The window's transparency.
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

    // 16. The refresh timer.
    restartTimer(timer1_, period.intervalMs);

    // 17. The legend takes the two bar colours and its order.
    panel_.Panel13()->setColor(panel_.Panel9()->color());
    panel_.Panel12()->setColor(panel_.Panel8()->color());
    panel_.setBarDirection(s.BarDirection);

    notices << problemsOf(reg);
    showNotices(notices);
}

void SettingsStore::regist() {
    if (!canSave_)
        return;
    const SettingsModel &s = model_.settings;
    Registry reg(std::string(), RootKey::LocalMachine);
    QStringList notices;
    try {
        // 1 to 3. The twelve settings, committed when the key closes.
        reg.openKey(layout::MainKey, true);
        const auto swatches = panel_.swatches();
        for (std::size_t i = 0; i < swatches.size(); ++i)
            reg.writeString(ColorNames[i], toStore(QString::number(swatches[i]->color())));
        auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
        reg.writeString(layout::LabelType, toStore(QString::number(s.LabelMode)));
        reg.writeString(layout::TypeFormat, toStore(QString::number(unsigned(s.SizeUnit))));
        reg.writeString(layout::ShowType, flag(s.ShowTypeIcon));
        reg.writeString(layout::ShowSize, flag(s.ShowBar));
        // The period box's text as it stands, applied or not.
        reg.writeString(layout::UpdateTime, toStore(panel_.Edit1()->text()));
        reg.writeString(layout::Trans, flag(window_.isAlphaBlended()));
        reg.writeString(layout::Direction, flag(s.BarDirection));
        reg.closeKey();

        // 4. Every drive's label.
        for (int slot = 1; slot <= DriveSlotCount; ++slot) {
            reg.openKey(layout::driveKey(slot), true);
            reg.writeString(layout::Label, toStore(model_.label(slot)));
            reg.closeKey();
        }
    } catch (const std::exception &e) {
        notices << failureNotice(QStringLiteral("Dravik could not save its settings"), reg, e);
    }
    notices << problemsOf(reg);
    showNotices(notices);
}

void SettingsStore::SaveLinks(int slot, const QString &label) {
    if (!canSave_ || slot < 1 || slot > DriveSlotCount)
        return;
    Registry reg(std::string(), RootKey::LocalMachine);
    QStringList notices;
    try {
        reg.openKey(layout::driveKey(slot), true);
        reg.writeString(layout::Label, toStore(label));
        reg.closeKey();
    } catch (const std::exception &e) {
        notices << failureNotice(QStringLiteral("Dravik could not save the label of drive %1")
                                     .arg(QLatin1Char(driveLetter(slot))),
                                 reg, e);
    }
    notices << problemsOf(reg);
    showNotices(notices);
}

} // namespace dravik
