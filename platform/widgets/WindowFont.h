#pragma once
// The main window's font: "MS Sans Serif", height -11 (8 points at 96 dpi).
#include <QFont>
#include <QStringList>

namespace dravik {

// The families tried for the window's font, best first: the first one installed is taken.
// DejaVu Sans Condensed (fonts-dejavu-extra) keeps the design's 13-pixel line and is narrow
// enough for every designed caption at 11 pixels; Liberation Sans and Nimbus Sans have the
// design's widths too, on a 12- and a 16-pixel line. Without any of them, the desktop's sans.
QStringList defaultWindowFontFamilies();

// Chooses again from `families` (empty: the default list) for every later windowFont().
void setWindowFontFamilies(const QStringList &families);

// The family windowFont() uses: the first installed one of the list, or empty for the
// desktop's sans-serif. Needs the application object.
QString windowFontFamily();

// That family at 11 pixels, drawn without antialiasing: a blended edge pixel would come out
// near the window's see-through key colour and show as a dark fringe.
QFont windowFont(bool bold = false);

// Where the text drawn from x = 0 in `font` ends: one past its rightmost inked column.
int inkRight(const QFont &font, const QString &text);

// `font` with its letters set just close enough (by at most 0.4 pixels each) that `text` drawn
// from the left ends within `width`; unchanged where it fits already.
QFont fittedToWidth(const QFont &font, const QString &text, int width);

} // namespace dravik
