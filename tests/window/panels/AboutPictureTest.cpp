// The About picture drawn for a screen scaled by 2: the same picture at twice the pixels, its
// shapes on the same layout pixels, the bars' shading finer.
#include "window/panels/AboutPicture.h"

#include <gtest/gtest.h>

using dravik::aboutPicture;

TEST(AboutPicture, AtTwiceThePixelsTheShapesStayAndTheShadingIsFiner) {
    const QImage one = aboutPicture(1);
    const QImage two = aboutPicture(2);
    ASSERT_EQ(two.size(), QSize(130, 160));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(65, 80));
    EXPECT_FALSE(two.hasAlphaChannel());

    int key = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 130; ++x)
            key += (two.pixel(x, y) & 0xFFFFFFu) == 0x800000u;
    EXPECT_EQ(key, 0) << "the key colour would be see-through";
    // Each layout pixel's first pixel is the unscaled picture's: the shapes stay in place.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 65; ++x)
            ASSERT_EQ(two.pixel(2 * x, 2 * y), one.pixel(x, y)) << x << "," << y;
    // The bars' shading has a step for each row of pixels: in the free and the used part of
    // each bar (tops 44, 56, 68; free parts 36, 20, 8 wide from 7), inside the frame.
    for (int top : {44, 56, 68})
        for (int x : {8, 57})
            for (int y = 2 * (top + 1) + 1; y < 2 * (top + 8); ++y)
                EXPECT_NE(two.pixel(2 * x, y), two.pixel(2 * x, y - 1)) << x << ", row " << y;
}
