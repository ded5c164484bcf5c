/*
 * Packs three colour channels into one integer, takes them apart again, and converts to and from
 * QColor, where alpha is lost.
 */
#pragma once
#include <QColor>
#include <cstdint>

namespace dravik {

// The framework's colour value: 0x00BBGGRR for plain RGB colours, stored as signed decimal.
using TColor = std::int32_t;

// Channels must lie in 0..255: nothing is masked, so a larger one would spill into its neighbour.
// Blue 255 alone gives 0xFF0000.
constexpr TColor rgbColor(int r, int g, int b) { return TColor((b << 16) | (g << 8) | r); }

constexpr TColor clBlue = rgbColor(0, 0, 255);
constexpr TColor clNavy = rgbColor(0, 0, 128);
constexpr TColor clAqua = rgbColor(0, 255, 255);
constexpr TColor clYellow = rgbColor(255, 255, 0);
constexpr TColor clLime = rgbColor(0, 255, 0);
constexpr TColor clFuchsia = rgbColor(255, 0, 255);
constexpr TColor clRed = rgbColor(255, 0, 0);
constexpr TColor clSilver = rgbColor(192, 192, 192);
constexpr TColor clBlack = rgbColor(0, 0, 0);
constexpr TColor clMaroon = rgbColor(128, 0, 0); // the window's see-through key

// The masks ignore the top byte, so a negative value still yields channels in 0..255.
constexpr int redOf(TColor c) { return c & 0xFF; }
constexpr int greenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(TColor c) { return (c >> 16) & 0xFF; }

inline QColor toQColor(TColor c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
inline TColor fromQColor(const QColor &c) { return rgbColor(c.red(), c.green(), c.blue()); }

} // namespace dravik
