#include "packaging/icons/AppIcon.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dravik::packaging {
namespace {

// Rows of the drive case and the usage bar (both ends included), and the outline width.
struct IconLayout {
    int caseTop, caseBottom, barTop, barBottom, line;
};

IconLayout layoutFor(int s) {
    // The small sizes are the tray icon's own rows, so both look the same in a panel.
    switch (s) {
    case 16:
        return {1, 8, 10, 14, 1};
    case 22:
        return {2, 11, 14, 20, 1};
    case 24:
        return {2, 12, 15, 22, 1};
    case 32:
        return {3, 16, 20, 29, 1};
    default:
        break;
    }
    // Larger sizes follow the 32 px proportions, with an outline that grows along.
    const double unit = s / 32.0;
    const auto at = [unit](double rows) { return static_cast<int>(std::lround(rows * unit)); };
    return {at(3), at(16.5) - 1, at(20), at(30) - 1, std::max(1, at(1))};
}

} // namespace

QImage drawAppIcon(int s) {
    const IconLayout l = layoutFor(s);
    const int t = l.line;
    const QColor outline(16, 16, 24);
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    auto fill = [&p](int x0, int y0, int x1, int y1, QColor c) {
        if (x1 >= x0 && y1 >= y0)
            p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), c);
    };
    // The case's corners are cut by t pixels, so it reads as rounded at every size.
    auto cutCorners = [&image, t](int x0, int y0, int x1, int y1) {
        for (int i = 0; i < t; ++i)
            for (int j = 0; j < t - i; ++j)
                for (int x : {x0 + i, x1 - i})
                    for (int y : {y0 + j, y1 - j})
                        image.setPixel(x, y, 0);
    };

    // Drive case: dark outline so it holds on light panels, light face for dark ones.
    const int left = 0, right = s - 1;
    fill(left, l.caseTop, right, l.caseBottom, outline);
    fill(left + t, l.caseTop + t, right - t, l.caseBottom - t, QColor(200, 204, 214));
    const int divider = l.caseTop + (l.caseBottom - l.caseTop) / 3;
    fill(left + t, l.caseTop + t, right - t, divider - 1, QColor(240, 242, 248));
    fill(left + t, divider, right - t, divider + t - 1, QColor(90, 94, 108));
    const int led = s / 8;
    fill(right - t - 2 * led, l.caseBottom - t - led, right - t - led, l.caseBottom - t - 1,
         QColor(40, 230, 70));

    // Usage bar in the strip's own colours: free part, then used part, in a frame.
    fill(left, l.barTop, right, l.barBottom, outline);
    const int innerTop = l.barTop + t, innerBottom = l.barBottom - t;
    const int freeEnd = left + t + (right - left - 2 * t + 1) * 2 / 5;
    for (int y = innerTop; y <= innerBottom; ++y) {
        const double dark = 1.0 - 0.5 * (y - innerTop) / double(innerBottom - innerTop + 1);
        fill(left + t, y, freeEnd, y, QColor(int(255 * dark), 0, int(255 * dark)));
        fill(freeEnd + 1, y, right - t, y, QColor(0, int(60 * dark), int(255 * dark)));
    }
    p.end();
    cutCorners(left, l.caseTop, right, l.caseBottom);
    return image;
}

} // namespace dravik::packaging
