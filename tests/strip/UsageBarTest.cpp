/*
 * Checks the usage bar from its arithmetic up to its pixels. The first two tests pin down
 * gradientByte and freeWidth by tables; the tests on the Bar fixture paint with risovanie and
 * compare the grabbed image with those values or with a bar painted on a fresh canvas. Several
 * paint one canvas more than once, because a repaint must depend only on the numbers, colours and
 * level it is given and not on what the canvas held before. The expected positions assume an
 * unscaled screen, where 150 x 13 layout pixels are as many screen pixels.
 */
#include "strip/UsageBar.h"
#include "platform/widgets/CanvasImage.h"

#include <functional>
#include <gtest/gtest.h>

using namespace dravik;

namespace {

// Free, used and border colour, with unequal channels so that a mix-up of parts or channels cannot
// pass.
const BarColors Colors{rgbColor(255, 200, 128), rgbColor(128, 255, 200), rgbColor(1, 2, 3)};

struct Bar : ::testing::Test {
    CanvasImage bar;
    void SetUp() override { bar.resize(150, 13); }
    // Paints on the fixture's one canvas, so a second call in a test repaints over the first.
    // Converting to RGB32 makes each pixel opaque and comparable with qRgb.
    QImage paint(std::int64_t free, std::int64_t total) {
        risovanie(bar, free, total, Colors);
        return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Columns of row 5 that show the free colour.
    static int freeColumns(const QImage &shown) {
        const QRgb free =
            qRgb(gradientByte(255, 5, 13), gradientByte(200, 5, 13), gradientByte(128, 5, 13));
        int n = 0;
        // The first and last columns belong to the frame, so a bar that is all free counts 148 and
        // not 150.
        for (int x = 1; x < shown.width() - 1; ++x)
            n += shown.pixel(x, 5) == free;
        return n;
    }
};

} // namespace

// Each value is c * (13 - row) / 13, rounded: 255 in row 2 gives 215.8, so 216. The last row keeps
// a thirteenth of the colour and is not black.
TEST(UsageBarGradient, RowValuesForAHeightOfThirteen) {
    const struct {
        int c;
        int rows[13];
    } table[] = {
        {255, {255, 235, 216, 196, 177, 157, 137, 118, 98, 78, 59, 39, 20}},
        {200, {200, 185, 169, 154, 138, 123, 108, 92, 77, 62, 46, 31, 15}},
        {128, {128, 118, 108, 98, 89, 79, 69, 59, 49, 39, 30, 20, 10}},
    };
    for (const auto &t : table)
        for (int y = 0; y < 13; ++y)
            EXPECT_EQ(gradientByte(t.c, y, 13), t.rows[y]) << t.c << " row " << y;
}

// Halves go to the even column: 1 of 100 is 1.5 and gives 2, 3 of 100 is 4.5 and gives 4. Free
// space above zero still gets at least one column, as 1 of 300 and even 5 of 0 show. The result is
// not cut to the bar, so 200 of 100 gives 300.
TEST(UsageBarWidth, FreeColumns) {
    const struct {
        std::int64_t free, total;
        int width;
    } cases[] = {
        {1, 300, 1},
        {50, 100, 75},
        {1, 100, 2},
        {3, 100, 4},
        {100, 100, 150},
        {0, 100, 0},
        {0, 0, 0},
        {5, 0, 1},
        {200, 100, 300},
        {std::int64_t(1) << 62, std::int64_t(1) << 62, 150}, // no overflow of width x free
    };
    for (const auto &c : cases)
        EXPECT_EQ(freeWidth(150, c.free, c.total), c.width) << c.free << "/" << c.total;
}

TEST_F(Bar, PaintsUsedAndFreeGradientsInsideTheFrame) {
    const QImage shown = paint(50, 100);
    ASSERT_EQ(shown.size(), QSize(150, 13));
    const QRgb border = qRgb(1, 2, 3);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 150; ++x) {
            QRgb expected;
            // The frame lies over both parts, so of the 75 free columns only 1 to 74 are seen.
            if (x == 0 || x == 149 || y == 0 || y == 12)
                expected = border;
            else if (x < 75) // free: FreeColor bytes 255, 200, 128
                expected = qRgb(gradientByte(255, y, 13), gradientByte(200, y, 13),
                                gradientByte(128, y, 13));
            else // used: 128, 255, 200
                expected = qRgb(gradientByte(128, y, 13), gradientByte(255, y, 13),
                                gradientByte(200, y, 13));
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(bar.penColor(), QColor(1, 2, 3));
    EXPECT_EQ(bar.brushColor(), QColor(1, 2, 3));
}

TEST_F(Bar, FreeWidthsSeenInPixels) {
    const struct {
        std::int64_t free, total;
        // What freeWidth gives, less the columns under the frame: 3 of 100 is four columns wide
        // and shows three. For 300 of 100 the width of 450 is cut by the bar's edge to 148.
        int inside;
    } cases[] = {
        {1, 300, 0}, // one column, under the frame
        {1, 100, 1}, // two columns, one inside the frame
        {3, 100, 3}, // four
        {100, 100, 148}, {0, 100, 0}, {0, 0, 0}, {300, 100, 148},
    };
    for (const auto &c : cases)
        EXPECT_EQ(freeColumns(paint(c.free, c.total)), c.inside) << c.free << "/" << c.total;
}

TEST_F(Bar, RepaintingLeavesNoTraceOfTheLastBar) {
    const QImage fresh = [] {
        CanvasImage other;
        other.resize(150, 13);
        risovanie(other, 10, 100, Colors);
        return other.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }();
    paint(100, 100);
    // The canvas was wholly free before; now 15 columns are, and the rest must be painted over
    // with the used gradient.
    EXPECT_EQ(paint(10, 100), fresh);
}

TEST_F(Bar, SameNumbersAgainStillGiveTheFreshBar) {
    // Whatever happened to the canvas since, the same call gives the same pixels as on a
    // fresh bar, and leaves pen and brush at the border colour.
    const BarColors other{rgbColor(9, 9, 9), rgbColor(250, 0, 0), rgbColor(0, 0, 250)};
    const struct {
        const char *what;
        // Runs between two paintings with the same numbers. A painter that skipped its work
        // because the numbers had not changed would leave the stray drawing or the replaced
        // picture standing.
        std::function<void(CanvasImage &)> between;
        // The colours of the second painting; the first one uses Colors, so the last case changes
        // nothing but the colours.
        BarColors colors;
    } cases[] = {
        {"nothing", [](CanvasImage &) {}, Colors},
        {"pen and brush moved",
         [](CanvasImage &b) {
             b.setPenColor(Qt::red);
             b.setBrushColor(Qt::green);
         },
         Colors},
        {"drawn on",
         [](CanvasImage &b) {
             b.setPenColor(Qt::red);
             b.Rectangle(0, 4, 150, 5);
         },
         Colors},
        {"picture replaced",
         [](CanvasImage &b) { b.setPicture(QImage(150, 13, QImage::Format_RGB32)); }, Colors},
        {"other colours", [](CanvasImage &) {}, other},
    };
    for (const auto &c : cases) {
        CanvasImage fresh;
        fresh.resize(150, 13);
        // The reference is painted once, with the colours of the second call, on a canvas that has
        // no past.
        risovanie(fresh, 30, 100, c.colors);
        const QImage expected = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);

        risovanie(bar, 30, 100, Colors);
        c.between(bar);
        risovanie(bar, 30, 100, c.colors);
        EXPECT_EQ(bar.grab().toImage().convertToFormat(QImage::Format_RGB32), expected) << c.what;
        EXPECT_EQ(bar.penColor(), toQColor(c.colors.BorderColor)) << c.what;
        EXPECT_EQ(bar.brushColor(), toQColor(c.colors.BorderColor)) << c.what;
    }
}

TEST_F(Bar, FreePartsBeyondTheBarAllLookTheSame) {
    // Free larger than Total fills the bar with the free gradient however much larger.
    const QImage full = paint(100, 100);
    // 101 of 100 already asks for more than 150 columns, and 100000 for 150,000; the frame on the
    // right must stay whole in each case.
    for (const std::int64_t free : {101, 200, 300, 100000})
        EXPECT_EQ(paint(free, 100), full) << free;
    // After the overfull bars, a bar with nothing free must again match one painted on a fresh
    // canvas.
    EXPECT_EQ(paint(0, 100), [] {
        CanvasImage other;
        other.resize(150, 13);
        risovanie(other, 0, 100, Colors);
        return other.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }());
}

// A drive at a level: the frame two pixels thick in the level's colour and a mark of it at
// the bar's end, wider when critical; the user's colours stay everywhere else. Back at no
// level, the bar is exactly the plain one again.
TEST_F(Bar, LevelsShowByFrameAndMark) {
    // Taken before a level is painted; it serves both as the reference for the inner pixels and as
    // the picture to return to at the end.
    const QImage plain = paint(50, 100);
    const struct {
        alerts::AlertLevel level;
        QRgb color;
        int markColumns;
    } cases[] = {
        {alerts::AlertLevel::Low, qRgb(255, 176, 0), 4},
        {alerts::AlertLevel::Critical, qRgb(255, 0, 0), 8},
    };
    for (const auto &c : cases) {
        risovanie(bar, 50, 100, Colors, c.level);
        const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Both pixels of the frame's thickness on the left, right, top and bottom, at points away
        // from the corners.
        for (const QPoint p : {QPoint(0, 6), QPoint(1, 6), QPoint(149, 6), QPoint(148, 6),
                               QPoint(70, 0), QPoint(70, 1), QPoint(70, 12), QPoint(70, 11)})
            EXPECT_EQ(shown.pixel(p), c.color)
                << int(c.level) << " frame at " << p.x() << "," << p.y();
        // Columns 148 and 149 are the frame, so the mark ends at 147: it covers 144 to 147 when
        // low and 140 to 147 when critical.
        const int markEnd = 147;
        for (int x = markEnd - c.markColumns + 1; x <= markEnd; ++x)
            EXPECT_EQ(shown.pixel(x, 6), c.color) << int(c.level) << " mark at " << x;
        // The column just left of the mark, 143 or 139, fixes the mark's width; without it a wider
        // mark would pass.
        EXPECT_NE(shown.pixel(markEnd - c.markColumns, 6), c.color) << int(c.level);
        // Inside the frame and off the mark, the user's gradients as before.
        for (int y = 2; y <= 10; ++y)
            for (int x = 2; x < markEnd - c.markColumns; ++x)
                ASSERT_EQ(shown.pixel(x, y), plain.pixel(x, y))
                    << int(c.level) << " " << x << "," << y;
        // The level's colour is used for painting only: afterwards pen and brush hold the user's
        // border colour, as after a plain bar.
        EXPECT_EQ(bar.penColor(), QColor(1, 2, 3)) << "pen left at the border colour";
        EXPECT_EQ(bar.brushColor(), QColor(1, 2, 3));
    }
    // Painted right after the critical bar, so the thick frame and the mark must both be gone.
    EXPECT_EQ(paint(50, 100), plain);
}
