#pragma once
// Paints a drive's usage bar: free part from the left, used rest, each a gradient towards
// black at the bottom, inside a one-pixel frame.
#include "alerts/AlertLevels.h"
#include "platform/widgets/Colors.h"

#include <cstdint>

namespace dravik {

class CanvasImage;

struct BarColors {
    TColor FreeColor;
    TColor UsedColor;
    TColor BorderColor;
};

// The number of columns that show the free part of a bar `width` wide.
int freeWidth(int width, std::int64_t Free, std::int64_t Total);

// The gradient's value of colour byte c on row y of a bar `height` high.
int gradientByte(int c, int y, int height);

// Leaves the bar's pen and brush at BorderColor and repaints it at once. A drive at a
// low-space level shows it by a frame twice as thick in amber or red and a mark of that colour
// at the bar's end, wider when critical; at no level the bar is exactly as it always was.
void risovanie(CanvasImage &Bar, std::int64_t Free, std::int64_t Total, const BarColors &colors,
               alerts::AlertLevel level = alerts::AlertLevel::None);

// The colour a level is shown in: amber for low, red for critical.
TColor levelColor(alerts::AlertLevel level);

} // namespace dravik
