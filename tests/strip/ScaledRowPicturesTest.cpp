// What a row's bar and type icon put on a screen scaled by 2 (QT_SCALE_FACTOR=2): the bar's
// gradient has a step per screen row, its frame and free part keep their layout pixels; the
// type picture is the unscaled one with each pixel as a 2 x 2 block.
#include "platform/widgets/CanvasImage.h"
#include "strip/UsageBar.h"
#include "strip/pictures/DrivePictures.h"

#include <gtest/gtest.h>

using namespace dravik;

namespace {

// Free, used and border colour in that order. The channels differ within each colour, so swapped
// channels or swapped parts show up as wrong pixels.
const BarColors Colors{rgbColor(255, 200, 128), rgbColor(128, 255, 200), rgbColor(1, 2, 3)};

// The expected colour of one row, each channel darkened by itself; rows is 26 for screen rows,
// against 13 in the layout.
QRgb gradient(TColor c, int row, int rows) {
    return qRgb(gradientByte(redOf(c), row, rows), gradientByte(greenOf(c), row, rows),
                gradientByte(blueOf(c), row, rows));
}

} // namespace

TEST(ScaledBar, EveryScreenRowHasItsOwnGradientStep) {
    struct Case {
        std::int64_t free, total;
        // The rounded share of 150 columns: 50 of 100 gives 75, and 1 of 300 gives half a column,
        // which counts as 1.
        int freeColumns; // layout columns
    } cases[] = {{50, 100, 75}, {1, 300, 1}, {0, 100, 0}, {100, 100, 150}};
    for (const Case &c : cases) {
        CanvasImage bar;
        bar.resize(150, 13);
        // At any other ratio the sizes and pixel positions below would mean nothing, so the test
        // stops here.
        ASSERT_EQ(bar.devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
        risovanie(bar, c.free, c.total, Colors);
        const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(300, 26));
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 300; ++x) {
                // The frame is one layout pixel thick, thus two screen pixels on each side of the
                // 300 x 26 picture.
                const bool frame = x < 2 || x >= 298 || y < 2 || y >= 24;
                // The frame is tested first because it covers the gradients: with 1 of 300 free,
                // the single free column is screen columns 0 and 1, both hidden under the frame.
                const QRgb want = frame                   ? qRgb(1, 2, 3)
                                  : x < 2 * c.freeColumns ? gradient(Colors.FreeColor, y, 26)
                                                          : gradient(Colors.UsedColor, y, 26);
                ASSERT_EQ(shown.pixel(x, y), want)
                    << c.free << " of " << c.total << ": screen pixel " << x << "," << y;
            }
        EXPECT_EQ(bar.penColor(), toQColor(Colors.BorderColor));
        EXPECT_EQ(bar.brushColor(), toQColor(Colors.BorderColor));
    }
}

TEST(ScaledBar, RepaintedWithOtherNumbersNoTraceOfTheOldFreePartRemains) {
    CanvasImage bar;
    bar.resize(150, 13);
    risovanie(bar, 90, 100, Colors);
    risovanie(bar, 10, 100, Colors);
    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // 90 of 100 filled 135 layout columns and 10 of 100 fills 15, so screen columns 30 to 269 must
    // change from free to used.
    for (int y = 2; y < 24; ++y)
        for (int x = 2 * 15; x < 298; ++x)
            ASSERT_EQ(shown.pixel(x, y), gradient(Colors.UsedColor, y, 26)) << x << "," << y;
}

TEST(ScaledTypePicture, EachPixelOfTheUnscaledIconIsABlock) {
    const QImage pictures[] = {pictures::Image_rem_b(), pictures::Image_hdd_b(),
                               pictures::Image_net_b(), pictures::Image_cd_b(),
                               pictures::Image_un_b()};
    for (const QImage &picture : pictures) {
        // As the row's icon control: stretched to 15 x 15, its background see-through.
        CanvasImage icon;
        icon.resize(15, 15);
        icon.setStretch(true);
        icon.setTransparent(true);
        icon.setPicture(picture);
        QImage shown(30, 30, QImage::Format_ARGB32);
        // With ratio 2 the 30 x 30 image counts as 15 x 15 layout pixels, just the icon's size.
        shown.setDevicePixelRatio(2);
        shown.fill(Qt::transparent);
        // Drawing the children alone leaves out the window background, which would otherwise fill
        // the see-through pixels and make their alpha useless as a test.
        icon.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);

        const QImage small = picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        // The colour of the bottom-left pixel is the see-through one, wherever it occurs in the
        // icon.
        const QRgb key = small.pixel(0, 14);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const QRgb want = small.pixel(x / 2, y / 2);
                const QRgb got = shown.pixel(x, y);
                if (want == key)
                    ASSERT_EQ(qAlpha(got), 0) << "see-through at " << x << "," << y;
                else
                    ASSERT_EQ(got, want) << "screen pixel " << x << "," << y;
            }
    }
}

TEST(ScaledTypePicture, TheZoomedIconShowsEveryPixelOfTheBigPicture) {
    // Pressed, the icon is shown at 35 x 35: the big picture's pixels as 2 x 2 blocks.
    CanvasImage icon;
    icon.resize(35, 35);
    icon.setStretch(true);
    icon.setPicture(pictures::Image_net_b());
    const QImage shown = icon.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage big = pictures::Image_net_b().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(70, 70));
    // Every pixel is compared, those in the bottom-left pixel's colour too. Screen pixel 69 maps
    // to picture pixel 34, the last of 35.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(shown.pixel(x, y), big.pixel(x / 2, y / 2)) << x << "," << y;
}
