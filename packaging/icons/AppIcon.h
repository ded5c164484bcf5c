#pragma once
// The program's icon for menus and launchers: the tray icon's drive case over a usage bar,
// drawn anew for each size so that no size is an enlarged copy of another.
#include <QImage>

#include <array>

namespace dravik::packaging {

// The sizes the hicolor theme gets, in pixels.
constexpr std::array<int, 7> kAppIconSizes{16, 22, 32, 48, 64, 128, 256};

// The icon drawn at size x size pixels (ARGB, see-through around the picture).
QImage drawAppIcon(int size);

} // namespace dravik::packaging
