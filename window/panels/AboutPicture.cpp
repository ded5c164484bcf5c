#include "window/panels/AboutPicture.h"

#include <QPainter>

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

// A bar of the strip: free part first, used part after, inside an aqua frame.
void drawBar(QPainter &p, int top, int freeWidth) {
    const int left = 6, width = 53, height = 9;
    p.fillRect(left, top, width, height, QColor(0, 255, 255));
    for (int y = 1; y < height - 1; ++y) {
        const double shade = 1.0 - 0.45 * (y - 1) / double(height - 2);
        p.fillRect(left + 1, top + y, freeWidth, 1, QColor(int(255 * shade), 0, int(255 * shade)));
        p.fillRect(left + 1 + freeWidth, top + y, width - 2 - freeWidth, 1,
                   QColor(0, 0, int(255 * shade)));
    }
}

} // namespace

QImage aboutPicture() {
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter p(&image);
    // A deep blue ground, lighter towards the top.
    for (int y = 0; y < Height; ++y) {
        const int blue = 150 - y;
        p.fillRect(0, y, Width, 1, QColor(10, 20 + y / 4, blue));
    }
    drawDisk(p);
    drawBar(p, 44, 36);
    drawBar(p, 56, 20);
    drawBar(p, 68, 8);
    return image;
}

} // namespace dravik
