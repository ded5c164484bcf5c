// The program's icon at every hicolor size: drawn for that size, the tray's own pixels where
// the tray draws the same size.
#include "packaging/icons/AppIcon.h"
#include "strip/pictures/DrivePictures.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using dravik::packaging::drawAppIcon;
using dravik::packaging::kAppIconSizes;

bool near(QRgb pixel, QColor want, int slack) {
    return std::abs(qRed(pixel) - want.red()) <= slack &&
           std::abs(qGreen(pixel) - want.green()) <= slack &&
           std::abs(qBlue(pixel) - want.blue()) <= slack && qAlpha(pixel) == 255;
}

bool hasColour(const QImage &image, QColor want, int slack) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), want, slack))
                return true;
    return false;
}

// Rows that hold at least one opaque pixel: [first, last], or {-1, -1}.
std::pair<int, int> opaqueRows(const QImage &image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(AppIcon, EverySizeShowsTheWholePicture) {
    for (int size : kAppIconSizes) {
        SCOPED_TRACE(size);
        const QImage icon = drawAppIcon(size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size));
        // Case and bar span the full width with a margin above, and end inside the square.
        const auto [top, bottom] = opaqueRows(icon);
        EXPECT_GE(top, 1);
        EXPECT_GE(bottom, size * 3 / 4);
        EXPECT_LE(bottom, size - 1);
        EXPECT_NE(qAlpha(icon.pixel(0, top + size / 8)), 0);
        EXPECT_NE(qAlpha(icon.pixel(size - 1, top + size / 8)), 0);
        // The case's corners are cut, so it never reads as a plain square.
        EXPECT_EQ(qAlpha(icon.pixel(0, top)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, top)), 0);
        // The lamp, the free and the used parts of the bar are there at every size.
        EXPECT_TRUE(hasColour(icon, QColor(40, 230, 70), 0)) << "no lamp";
        EXPECT_TRUE(hasColour(icon, QColor(255, 0, 255), 3)) << "no free part";
        EXPECT_TRUE(hasColour(icon, QColor(0, 60, 255), 3)) << "no used part";
    }
}

TEST(AppIcon, NoSizeIsAnEnlargedSmallerOne) {
    for (int large : kAppIconSizes)
        for (int small : kAppIconSizes) {
            if (small >= large || large % small != 0)
                continue;
            SCOPED_TRACE(std::to_string(small) + " -> " + std::to_string(large));
            const QImage blownUp = drawAppIcon(small).scaled(large, large, Qt::IgnoreAspectRatio,
                                                             Qt::FastTransformation);
            EXPECT_NE(drawAppIcon(large), blownUp.convertToFormat(drawAppIcon(large).format()));
        }
}

TEST(AppIcon, SmallSizesAreTheTrayIconsPixels) {
    for (int size : {16, 22, 32}) {
        SCOPED_TRACE(size);
        const QImage tray = dravik::pictures::trayIcon()
                                .pixmap(size, size)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(tray.size(), QSize(size, size));
        EXPECT_EQ(drawAppIcon(size).convertToFormat(QImage::Format_ARGB32), tray);
    }
}

} // namespace
