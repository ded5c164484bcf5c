#include "strip/UsageBar.h"

#include "platform/widgets/CanvasImage.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace dravik {

namespace {
// Nearest integer, ties to the even one (what the default rounding mode gives, without the
// cost of switching the x87 control word per call). v must fit a long long.
long long roundHalfEven(long double v) {
    long long i = static_cast<long long>(v); // towards zero
    const long double rest = v - static_cast<long double>(i);
    if (rest > 0.5L || (rest == 0.5L && (i & 1)))
        ++i;
    else if (rest < -0.5L || (rest == -0.5L && (i & 1)))
        --i;
    return i;
}
} // namespace

int freeWidth(int width, std::int64_t Free, std::int64_t Total) {
    int columns = 0;
    if (Total != 0) {
        // The product is formed in long double: exact below 2^64, where the 64-bit product
        // would be, and no drive size can overflow it.
        const long double product =
            static_cast<long double>(width) * static_cast<long double>(Free);
        constexpr long double limit = std::numeric_limits<int>::max();
        const long double share =
            std::clamp(product / static_cast<long double>(Total), -limit, limit);
        columns = static_cast<int>(roundHalfEven(share)); // ties go to the even column
    }
    if (Free != 0 && columns == 0)
        columns = 1; // any free space shows at least one column
    return columns;
}

int gradientByte(int c, int y, int height) {
    const long double value = c - ((c - 0) / static_cast<long double>(height)) * y;
    return static_cast<int>(roundHalfEven(value));
}

namespace {
// One line per row of the canvas's pixels: on a scaled screen the gradient has as many steps
// as the screen has rows, rather than blocks of the unscaled ones.
void paintGradient(CanvasImage &bar, TColor color, int columns) {
    const int rows = bar.canvasRows();
    for (int y = 0; y < rows; ++y) {
        bar.setPenColor(QColor(gradientByte(redOf(color), y, rows),
                               gradientByte(greenOf(color), y, rows),
                               gradientByte(blueOf(color), y, rows)));
        bar.canvasRowLine(y, 0, columns);
    }
}

// What decides a bar's pixels, and the canvas as this bar last left it. Painting the same
// over the same canvas gives the same pixels, so the scan's many unchanged bars skip it.
using PaintInputs = std::array<qint64, 8>;

PaintInputs paintInputs(const CanvasImage &bar, int columns, const BarColors &colors,
                        alerts::AlertLevel level) {
    // Free columns beyond either edge are clipped away alike.
    const int shown = std::clamp(columns, 0, std::max(bar.width(), 0));
    return {bar.width(),
            bar.height(),
            shown,
            colors.FreeColor,
            colors.UsedColor,
            colors.BorderColor,
            static_cast<qint64>(level),
            bar.picture().cacheKey()};
}

// The inputs' bytes, borrowed: held by the canvas only once a paint is made from them.
QByteArray bytesOf(const PaintInputs &inputs) {
    return QByteArray::fromRawData(reinterpret_cast<const char *>(inputs.data()), sizeof inputs);
}
// The level's frame, two pixels thick, and its mark at the bar's end.
void paintLevel(CanvasImage &bar, alerts::AlertLevel level) {
    const QColor color = toQColor(levelColor(level));
    bar.setPenColor(color);
    bar.setBrushColor(color);
    const QRect r = bar.rect();
    bar.FrameRect(r);
    bar.FrameRect(r.adjusted(1, 1, -1, -1));
    const int mark = level == alerts::AlertLevel::Critical ? 8 : 4;
    bar.Rectangle(r.right() + 1 - 2 - mark, r.top() + 2, r.right() + 1 - 2, r.bottom() + 1 - 2);
}
} // namespace

TColor levelColor(alerts::AlertLevel level) {
    return level == alerts::AlertLevel::Critical ? rgbColor(255, 0, 0) : rgbColor(255, 176, 0);
}

void risovanie(CanvasImage &Bar, std::int64_t Free, std::int64_t Total, const BarColors &colors,
               alerts::AlertLevel level) {
    const int columns = freeWidth(Bar.width(), Free, Total);
    const QColor border = toQColor(colors.BorderColor);
    if (Bar.drawnFrom() == bytesOf(paintInputs(Bar, columns, colors, level))) {
        // The same bar again: only the pen and brush that painting it would leave.
        Bar.setPenColor(border);
        Bar.setBrushColor(border);
    } else {
        paintGradient(Bar, colors.UsedColor, Bar.width());
        paintGradient(Bar, colors.FreeColor, columns);
        Bar.setPenColor(border);
        Bar.setBrushColor(border);
        Bar.FrameRect(Bar.rect());
        if (level != alerts::AlertLevel::None) {
            paintLevel(Bar, level);
            Bar.setPenColor(border);
            Bar.setBrushColor(border);
        }
        const PaintInputs inputs = paintInputs(Bar, columns, colors, level);
        Bar.setDrawnFrom(QByteArray(bytesOf(inputs).constData(), sizeof inputs));
        // Carried to a screen of another pixel ratio, the bar is painted again at once.
        Bar.setRedrawAtNewScale(
            [&Bar, Free, Total, colors, level] { risovanie(Bar, Free, Total, colors, level); });
    }
    Bar.Refresh();
}

} // namespace dravik
