#pragma once
// The main window's font: "MS Sans Serif", height -11 (8 points at 96 dpi).
#include <QFont>

namespace dravik {

// The desktop's sans-serif at 11 pixels, drawn without antialiasing: a blended edge pixel
// would come out near the window's see-through key colour and show as a dark fringe.
QFont windowFont(bool bold = false);

} // namespace dravik
