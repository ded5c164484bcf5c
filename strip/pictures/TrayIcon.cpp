#include "strip/pictures/DrivePictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <array>
#include <cmath>
#include <map>

namespace dravik::pictures {
namespace {

// Where the drive case and the usage bar sit at each drawn size (rows, both included).
struct TrayLayout {
    int size, caseTop, caseBottom, barTop, barBottom;
};
constexpr std::array<TrayLayout, 4> kLayouts{{
    {16, 1, 8, 10, 14},
    {22, 2, 11, 14, 20},
    {24, 2, 12, 15, 22},
    {32, 3, 16, 20, 29},
}};

// Sizes not drawn by hand (a panel on a scaled screen asks for 44 or 48 pixels) follow the
// 32-pixel layout's proportions, drawn at that size rather than enlarged.
TrayLayout layoutFor(int size) {
    for (const TrayLayout &l : kLayouts)
        if (l.size == size)
            return l;
    const double unit = size / 32.0;
    const auto at = [unit](double rows) { return static_cast<int>(std::lround(rows * unit)); };
    return {size, at(3), at(16.5) - 1, at(20), at(30) - 1};
}

QImage drawTray(const TrayLayout &l) {
    const int s = l.size;
    const QColor outline(16, 16, 24);
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    auto fill = [&p](int x0, int y0, int x1, int y1, QColor c) {
        p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), c);
    };

    // Drive case: dark outline so it holds on light panels, light face for dark ones.
    const int left = 0, right = s - 1;
    fill(left, l.caseTop, right, l.caseBottom, outline);
    fill(left + 1, l.caseTop + 1, right - 1, l.caseBottom - 1, QColor(200, 204, 214));
    const int divider = l.caseTop + (l.caseBottom - l.caseTop) / 3;
    fill(left + 1, l.caseTop + 1, right - 1, divider - 1, QColor(240, 242, 248));
    fill(left + 1, divider, right - 1, divider, QColor(90, 94, 108));
    const int led = s / 8;
    fill(right - 1 - 2 * led, l.caseBottom - 1 - led, right - 1 - led, l.caseBottom - 2,
         QColor(40, 230, 70));
    for (int x : {left, right})
        for (int y : {l.caseTop, l.caseBottom})
            image.setPixel(x, y, 0);

    // Usage bar in the strip's own colours: free part, then used part, in a frame.
    fill(left, l.barTop, right, l.barBottom, outline);
    const int innerTop = l.barTop + 1, innerBottom = l.barBottom - 1;
    const int freeEnd = left + 1 + (right - left - 1) * 2 / 5;
    for (int y = innerTop; y <= innerBottom; ++y) {
        const double dark = 1.0 - 0.5 * (y - innerTop) / double(innerBottom - innerTop + 1);
        fill(left + 1, y, freeEnd, y, QColor(int(255 * dark), 0, int(255 * dark)));
        fill(freeEnd + 1, y, right - 1, y, QColor(0, int(60 * dark), int(255 * dark)));
    }
    return image;
}

// Draws the icon at the size asked for, so panels get crisp pixels at every size, those of a
// scaled screen too.
class TrayIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override {
        const int want = qMin(size.width(), size.height());
        if (want <= 0)
            return QPixmap();
        // Panels ask again at every repaint: each size is drawn once.
        auto found = drawn_.find(want);
        if (found == drawn_.end())
            found = drawn_.emplace(want, drawTray(layoutFor(want))).first;
        return QPixmap::fromImage(found->second);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const TrayLayout &l : kLayouts)
            sizes.append(QSize(l.size, l.size));
        return sizes;
    }

    QIconEngine *clone() const override { return new TrayIconEngine(*this); }

private:
    std::map<int, QImage> drawn_;
};

} // namespace

QIcon trayIcon() {
    static const QIcon icon(new TrayIconEngine);
    return icon;
}

} // namespace dravik::pictures
