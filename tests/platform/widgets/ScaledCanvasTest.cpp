// The image control on a screen scaled by 2 (QT_SCALE_FACTOR=2): its own canvas has the
// screen's pixels, and assigned pictures are shown pixel for pixel or as blocks, never smoothed.
#include "platform/widgets/CanvasImage.h"

#include <QApplication>
#include <gtest/gtest.h>

using dravik::CanvasImage;

namespace {

const QRgb Pen = qRgb(10, 20, 30), Brush = qRgb(200, 100, 50), White = qRgb(255, 255, 255);

struct ScaledCanvas : ::testing::Test {
    CanvasImage image;
    void SetUp() override {
        ASSERT_EQ(image.devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
        image.resize(10, 6);
        image.setPenColor(QColor(Pen));
        image.setBrushColor(QColor(Brush));
    }
    QRgb at(int x, int y) const { return image.picture().pixel(x, y); }
    // What the control puts on the screen, in screen pixels.
    QImage shown() { return image.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Canvas pixels (x, y) that `inside` marks have `colour`, all others are white.
void expectCanvas(const QImage &canvas, const std::function<bool(int, int)> &inside, QRgb colour) {
    ASSERT_EQ(canvas.size(), QSize(20, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(canvas.pixel(x, y), inside(x, y) ? colour : White)
                << "canvas pixel " << x << "," << y;
}

} // namespace

TEST_F(ScaledCanvas, TheCanvasHasTheScreensPixels) {
    image.Rectangle(0, 0, 1, 1);
    EXPECT_EQ(image.canvasScale(), 2);
    EXPECT_EQ(image.canvasRows(), 12);
    EXPECT_EQ(image.picture().size(), QSize(20, 12));
    EXPECT_EQ(image.picture().devicePixelRatio(), 2.0);
}

TEST_F(ScaledCanvas, PrimitivesTakeLayoutPixelsAndARowLineOneCanvasRow) {
    struct Case {
        const char *name;
        std::function<void(CanvasImage &)> draw;
        std::function<bool(int, int)> inside;
        QRgb colour;
    };
    const Case cases[] = {
        {"a rectangle one high is two canvas rows", [](CanvasImage &i) { i.Rectangle(2, 3, 7, 4); },
         [](int x, int y) { return y >= 6 && y <= 7 && x >= 4 && x <= 13; }, Pen},
        {"a row line is one canvas row, odd rows too",
         [](CanvasImage &i) { i.canvasRowLine(5, 2, 7); },
         [](int x, int y) { return y == 5 && x >= 4 && x <= 13; }, Pen},
        {"a row line's columns may come in either order and are clipped",
         [](CanvasImage &i) { i.canvasRowLine(11, 40, -3); }, [](int, int y) { return y == 11; },
         Pen},
        {"a frame is one layout pixel, two canvas pixels, thick",
         [](CanvasImage &i) { i.FrameRect(QRect(1, 1, 5, 4)); },
         [](int x, int y) {
             const bool in = x >= 2 && x <= 11 && y >= 2 && y <= 9;
             return in && (x <= 3 || x >= 10 || y <= 3 || y >= 8);
         },
         Brush},
    };
    for (const Case &c : cases) {
        CanvasImage fresh;
        fresh.resize(10, 6);
        fresh.setPenColor(QColor(Pen));
        fresh.setBrushColor(QColor(Brush));
        c.draw(fresh);
        SCOPED_TRACE(c.name);
        expectCanvas(fresh.picture(), c.inside, c.colour);
    }
}

TEST_F(ScaledCanvas, TheCanvasIsShownPixelForPixel) {
    image.Rectangle(0, 0, 10, 6);
    for (int row = 0; row < 12; ++row) {
        image.setPenColor(QColor(row * 20, 255 - row * 20, row));
        image.canvasRowLine(row, 1, 9);
    }
    image.Refresh();
    EXPECT_EQ(shown(), image.picture().convertToFormat(QImage::Format_RGB32));

    // A change of one canvas row alone is shown too: the repainted part covers it.
    image.setPenColor(QColor(Qt::green));
    image.canvasRowLine(7, 3, 4);
    image.Refresh();
    EXPECT_EQ(shown(), image.picture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ScaledCanvas, APictureOfRatioOneIsShownAsBlocksOfItsPixels) {
    // A 3 x 2 picture stretched to 6 x 4 layout pixels: each picture pixel covers 2 x 2 layout
    // pixels, so 4 x 4 screen pixels, all of its colour.
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),
                             qRgb(9, 9, 9),   qRgb(250, 250, 0), qRgb(0, 250, 250)};
    for (int i = 0; i < 6; ++i)
        picture.setPixel(i % 3, i / 3, colours[i]);
    image.resize(6, 4);
    image.setPicture(picture);
    image.setStretch(true);
    const QImage screen = shown();
    ASSERT_EQ(screen.size(), QSize(12, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(screen.pixel(x, y), picture.pixel(x / 4, y / 4)) << x << "," << y;

    // Unstretched, a picture drawn at the screen's ratio is shown as it is.
    QImage sharp(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            sharp.setPixel(x, y, qRgb(x * 30, y * 40, (x + y) % 2 ? 255 : 0));
    sharp.setDevicePixelRatio(2);
    image.setStretch(false);
    image.resize(4, 3);
    image.setPicture(sharp);
    EXPECT_EQ(shown(), sharp);
}

TEST_F(ScaledCanvas, TheSeeThroughColourStaysSeeThroughAtTheScale) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 255));
    picture.setPixel(1, 0, qRgb(1, 2, 3));
    image.resize(4, 4);
    image.setPicture(picture);
    image.setStretch(true);
    image.setTransparent(true);
    const QImage screen = image.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(screen.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool drawn = x >= 4 && y < 4;
            EXPECT_EQ(screen.pixel(x, y) == qRgb(1, 2, 3), drawn) << x << "," << y;
            EXPECT_NE(screen.pixel(x, y) & 0xFFFFFFu, 0xFF00FFu) << x << "," << y;
        }
}
