#include "window/panels/AboutPicture.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dravik {

namespace {

constexpr int Width = 65;
constexpr int Height = 80;

void drawDisk(QPainter &p) {
    const QColor outline(16, 16, 40);
    // The case.
    p.fillRect(8, 6, 49, 30, outline);
    p.fillRect(9, 7, 47, 28, QColor(200, 204, 214));
    p.fillRect(9, 7, 47, 9, QColor(238, 240, 246));
    p.fillRect(9, 16, 47, 1, QColor(96, 100, 116));
    // The platter window and the activity light.
    p.fillRect(14, 20, 26, 11, QColor(150, 156, 172));
    p.fillRect(15, 21, 24, 9, QColor(228, 232, 240));
    p.fillRect(46, 28, 6, 3, QColor(40, 230, 70));
    // Screws.
    for (int x : {11, 52})
        for (int y : {9, 32})
            p.fillRect(x, y, 2, 2, QColor(96, 100, 116));
}

// A bar of the strip: free part first, used part after, inside an aqua frame. Its shading
// is worked out for every row of the picture's own pixels, `scale` to a layout pixel.
void drawBar(QPainter &p, int top, int freeWidth, int scale) {
    const int left = 6, width = 53, height = 9;
    p.fillRect(left, top, width, height, QColor(0, 255, 255));
    const double row = 1.0 / scale;
    for (int k = scale; k < (height - 1) * scale; ++k) {
        const double y = k * row;
        const double shade = 1.0 - 0.45 * (y - 1) / double(height - 2);
        const QRectF line(left + 1, top + y, freeWidth, row);
        p.fillRect(line, QColor(int(255 * shade), 0, int(255 * shade)));
        p.fillRect(QRectF(left + 1 + freeWidth, top + y, width - 2 - freeWidth, row),
                   QColor(0, 0, int(255 * shade)));
    }
}

} // namespace

QImage aboutPicture(int scale) {
    scale = std::max(scale, 1);
    QImage image(Width * scale, Height * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    // A deep blue ground, lighter towards the top, worked out for every row of pixels.
    for (int k = 0; k < Height * scale; ++k) {
        const double y = double(k) / scale;
        p.fillRect(QRectF(0, y, Width, 1.0 / scale),
                   QColor(10, 20 + int(y / 4), int(std::lround(150 - y))));
    }
    drawDisk(p);
    drawBar(p, 44, 36, scale);
    drawBar(p, 56, 20, scale);
    drawBar(p, 68, 8, scale);
    return image;
}

QImage aboutPicture() {
    return aboutPicture(int(std::ceil(qGuiApp ? qGuiApp->devicePixelRatio() - 1e-9 : 1.0)));
}

} // namespace dravik
