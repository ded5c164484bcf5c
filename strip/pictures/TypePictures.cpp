#include "strip/pictures/DrivePictures.h"
#include "strip/pictures/PixelGrid.h"

// Coordinates are big pixels (0..34). One-pixel edges that must survive the shrink to 15 x 15
// sit on the sampled rows and columns: 1 3 5 8 10 12 15 17 19 22 24 26 29 31 33.

namespace dravik::pictures {
namespace {

// See-through background; no drawing colour comes near it.
const QColor kBackground(255, 0, 255);
// A near-black outline keeps every shape apart from light desktops and the bright bar alike.
const QColor kOutline(16, 16, 24);
const QColor kLed(40, 235, 70);

QColor grey(int v) { return QColor(v, v, v + 8); }

struct DriveColours {
    QColor top, front, foot;
};

// A drive case seen from the front: outline, lighter top face, divider, front, darker foot.
void driveBox(PixelGrid &g, int x0, int y0, int x1, int y1, int divider, int foot,
              const DriveColours &c) {
    g.box(x0, y0, x1, y1, kOutline, c.front);
    g.fill(x0 + 1, y0 + 1, x1 - 1, divider - 1, c.top);
    g.fill(x0 + 1, divider, x1 - 1, divider, kOutline);
    g.fill(x0 + 1, foot, x1 - 1, y1 - 1, c.foot);
    // Clipped corners read as a rounded case at both sizes.
    for (int x : {x0, x1})
        for (int y : {y0, y1})
            g.pixel(x, y, kBackground);
}

QImage drawHdd() {
    PixelGrid g(kBackground);
    const DriveColours c{grey(236), grey(196), grey(128)};
    driveBox(g, 1, 8, 33, 26, 15, 24, c);
    // Vent slots on the left of the front face.
    for (int x : {5, 10, 15})
        g.fill(x, 17, x, 22, grey(90));
    g.fill(25, 18, 30, 20, kLed);
    return g.finish();
}

QImage drawRemovable() {
    PixelGrid g(kBackground);
    const QColor metal = grey(214), hole(40, 40, 56);
    const QColor body(250, 140, 20), shine(255, 206, 120), shade(196, 92, 0);
    // Plug on top.
    g.box(12, 1, 22, 11, kOutline, metal);
    g.fill(14, 4, 16, 6, hole);
    g.fill(18, 4, 20, 6, hole);
    // Body.
    g.box(8, 10, 26, 33, kOutline, body);
    g.fill(9, 11, 11, 32, shine);
    g.fill(24, 11, 25, 32, shade);
    g.pixel(8, 33, kBackground);
    g.pixel(26, 33, kBackground);
    // Label sticker.
    g.box(14, 15, 20, 24, QColor(120, 60, 0), QColor(250, 246, 230));
    g.fill(16, 28, 18, 30, kLed);
    return g.finish();
}

QImage drawNetwork() {
    PixelGrid g(kBackground);
    const DriveColours c{QColor(170, 214, 255), QColor(80, 156, 240), QColor(40, 92, 180)};
    driveBox(g, 3, 1, 31, 19, 8, 17, c);
    g.fill(25, 11, 27, 13, kLed);
    const QColor cable(250, 220, 40);
    // Stem and the wire it hangs from.
    g.box(15, 19, 19, 27, kOutline, cable);
    g.box(1, 26, 33, 31, kOutline, cable);
    g.fill(16, 26, 18, 27, cable);
    for (int x : {1, 33})
        for (int y : {26, 31})
            g.pixel(x, y, kBackground);
    return g.finish();
}

QImage drawCd() {
    PixelGrid g(kBackground);
    g.disc(7.45, kOutline);
    g.disc(6.5, QColor(196, 202, 218));
    // Rainbow sheen in two opposite quarters, as light catches a disc.
    g.sector(6.5, 25.0, 70.0, QColor(150, 226, 250));
    g.sector(6.5, 205.0, 250.0, QColor(250, 196, 230));
    g.disc(2.3, QColor(244, 246, 252));
    g.disc(1.5, QColor(120, 126, 146));
    g.disc(0.75, QColor(32, 32, 44));
    return g.finish();
}

QImage drawUnknown() {
    PixelGrid g(kBackground);
    g.box(1, 3, 33, 33, kOutline, QColor(116, 112, 144));
    g.fill(2, 31, 32, 32, QColor(78, 74, 102));
    for (int x : {1, 33})
        for (int y : {3, 33})
            g.pixel(x, y, kBackground);
    // A bold question mark in whole cells of the small picture.
    struct Run {
        int c0, r0, c1, r1;
    };
    const Run glyph[] = {
        {5, 3, 9, 3}, {4, 4, 5, 4}, {9, 4, 10, 5}, {8, 6, 9, 6}, {7, 7, 8, 8}, {7, 10, 8, 11},
    };
    for (const Run &r : glyph)
        g.cells(r.c0, r.r0, r.c1, r.r1, QColor(255, 224, 0));
    return g.finish();
}

} // namespace

QImage Image_rem_b() {
    static const QImage picture = drawRemovable();
    return picture;
}

QImage Image_hdd_b() {
    static const QImage picture = drawHdd();
    return picture;
}

QImage Image_net_b() {
    static const QImage picture = drawNetwork();
    return picture;
}

QImage Image_cd_b() {
    static const QImage picture = drawCd();
    return picture;
}

QImage Image_un_b() {
    static const QImage picture = drawUnknown();
    return picture;
}

} // namespace dravik::pictures
