#pragma once
// Paints a drive's usage bar: free part from the left, used rest, each a gradient towards
// black at the bottom, inside a one-pixel frame.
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

// Leaves the bar's pen and brush at BorderColor and repaints it at once.
void risovanie(CanvasImage &Bar, std::int64_t Free, std::int64_t Total, const BarColors &colors);

} // namespace dravik
