#pragma once
#include "model/DriveSlots.h"
#include "platform/widgets/Colors.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace dravik {

// The settings every room reads; the Setup panel's holders mirror them.
struct SettingsModel {
    std::uint8_t SizeUnit = 1; // 1..4: byte, Kbyt, Mbyt, Gbyt
    bool ShowTypeIcon = true;
    bool ShowBar = true;
    std::int32_t LabelMode = 1; // 1 right of the editor area, 2 over the bar, 3 hidden
    bool BarDirection = false;  // legend order only
    TColor FreeColor = clFuchsia;
    TColor UsedColor = clBlue;
    TColor DigitsColor = clYellow;
    TColor BorderColor = clAqua;
    TColor LabelColor = clLime;
};

// The one plain model object: state shared by several rooms. Index 0 is slot 1.
struct AppModel {
    SettingsModel settings;
    std::array<QString, DriveSlotCount> DriveLabels;
    std::array<QStringList, DriveSlotCount> DriveLinks;
    bool OnDesktop = false; // the strip is on the desktop, not hidden to the tray

    QString &label(int slot) { return DriveLabels[std::size_t(slot - 1)]; }
    QStringList &links(int slot) { return DriveLinks[std::size_t(slot - 1)]; }
};

} // namespace dravik
