#pragma once
#include "model/DriveSlots.h"
#include "platform/widgets/Colors.h"

#include <QByteArray>
#include <QList>
#include <QString>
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

// A drive's favourite folders, oldest first, each as the bytes of its path: a path in another
// encoding than UTF-8 is kept, stored and opened as it is, and only shown decoded.
using FolderLinks = QList<QByteArray>;

// How a favourite's path is shown: bytes that are not UTF-8 as replacement characters.
inline QString shownFolder(const QByteArray &path) { return QString::fromUtf8(path); }

// The one plain model object: state shared by several rooms. Index 0 is slot 1.
struct AppModel {
    SettingsModel settings;
    std::array<QString, DriveSlotCount> DriveLabels;
    std::array<FolderLinks, DriveSlotCount> DriveLinks;
    bool OnDesktop = false; // the strip is on the desktop, not hidden to the tray

    QString &label(int slot) { return DriveLabels[std::size_t(slot - 1)]; }
    FolderLinks &links(int slot) { return DriveLinks[std::size_t(slot - 1)]; }
    const FolderLinks &links(int slot) const { return DriveLinks[std::size_t(slot - 1)]; }
};

} // namespace dravik
