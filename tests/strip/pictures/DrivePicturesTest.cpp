#include "strip/pictures/DrivePictures.h"

#include <QPixmap>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace dravik::pictures;

namespace {

const QRgb kMaroon = qRgb(128, 0, 0); // the window's see-through key

struct TypePicture {
    const char *name;
    QImage (*make)();
};

const std::vector<TypePicture> kTypes = {
    {"Image_rem_b", Image_rem_b}, {"Image_hdd_b", Image_hdd_b}, {"Image_net_b", Image_net_b},
    {"Image_cd_b", Image_cd_b},   {"Image_un_b", Image_un_b},
};

// What the row's 15 x 15 image control shows: nearest-neighbour, no smoothing.
QImage shown(const QImage &picture) {
    return picture.scaled(15, 15, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QRgb keyOf(const QImage &image) { return image.pixel(0, image.height() - 1); }

int countPixels(const QImage &image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Key-coloured pixels that no key-coloured path joins to the border: holes of see-through
// colour inside the drawing, which would show the desktop through the picture.
int enclosedKeyPixels(const QImage &image) {
    const QRgb key = keyOf(image);
    const int w = image.width(), h = image.height();
    std::vector<char> reached(std::size_t(w * h), 0);
    std::vector<QPoint> todo;
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1})
            todo.emplace_back(x, y);
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1})
            todo.emplace_back(x, y);
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
            continue;
        char &seen = reached[std::size_t(p.y() * w + p.x())];
        if (seen || image.pixel(p) != key)
            continue;
        seen = 1;
        for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            todo.push_back(p + d);
    }
    int enclosed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            enclosed += image.pixel(x, y) == key && !reached[std::size_t(y * w + x)];
    return enclosed;
}

class TypePictureTest : public ::testing::TestWithParam<TypePicture> {};

TEST_P(TypePictureTest, Is35By35In16BitsWithSeeThroughBackground) {
    const QImage picture = GetParam().make();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(35, 35));
    EXPECT_EQ(picture.depth(), 16);
    EXPECT_NE(keyOf(picture), kMaroon);
    EXPECT_EQ(countPixels(picture, kMaroon), 0);
    // The background frames the drawing: all four corners see-through.
    for (QPoint corner : {QPoint(0, 0), QPoint(34, 0), QPoint(34, 34)})
        EXPECT_EQ(picture.pixel(corner), keyOf(picture)) << corner.x() << "," << corner.y();
    EXPECT_EQ(enclosedKeyPixels(picture), 0);
}

TEST_P(TypePictureTest, KeepsItsDrawingAt15By15) {
    const QImage picture = GetParam().make();
    const QImage small = shown(picture);
    ASSERT_EQ(small.size(), QSize(15, 15));
    // The shrunken picture still marks its background the same way ...
    EXPECT_EQ(keyOf(small), keyOf(picture));
    // ... keeps a solid drawing, with no stray see-through holes ...
    EXPECT_GE(225 - countPixels(small, keyOf(small)), 40);
    EXPECT_EQ(enclosedKeyPixels(small), 0);
    // ... and several colours, not a blob.
    std::set<QRgb> colours;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            colours.insert(small.pixel(x, y));
    EXPECT_GE(colours.size(), 4u);
}

TEST_P(TypePictureTest, IsBuiltOnceAndShared) {
    EXPECT_EQ(GetParam().make().cacheKey(), GetParam().make().cacheKey());
}

INSTANTIATE_TEST_SUITE_P(AllTypes, TypePictureTest, ::testing::ValuesIn(kTypes),
                         [](const auto &type) { return std::string(type.param.name); });

// Each type must be told apart at a glance: by outline and by colour.
TEST(TypePictures, AreClearlyDifferentAt15By15) {
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        for (std::size_t j = i + 1; j < kTypes.size(); ++j) {
            const QImage a = shown(kTypes[i].make()), b = shown(kTypes[j].make());
            int outline = 0, colour = 0;
            for (int y = 0; y < 15; ++y) {
                for (int x = 0; x < 15; ++x) {
                    const bool inA = a.pixel(x, y) != keyOf(a), inB = b.pixel(x, y) != keyOf(b);
                    outline += inA != inB;
                    colour += inA && inB && a.pixel(x, y) != b.pixel(x, y);
                }
            }
            SCOPED_TRACE(std::string(kTypes[i].name) + " vs " + kTypes[j].name);
            EXPECT_GE(outline, 30);
            EXPECT_GE(outline + colour, 100);
        }
    }
}

TEST(CdDoorPicture, IsAnOpaque12By12InSixteenColours) {
    const QImage picture = Im_CD_C();
    ASSERT_EQ(picture.size(), QSize(12, 12));
    const std::set<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    std::set<QRgb> used;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const QRgb p = picture.pixel(x, y);
            EXPECT_EQ(qAlpha(p), 255);
            used.insert(p | 0xFF000000u);
        }
    }
    EXPECT_FALSE(used.count(kMaroon | 0xFF000000u));
    for (QRgb c : used)
        EXPECT_TRUE(palette.count(c)) << std::hex << c;
    EXPECT_GE(used.size(), 2u);
    EXPECT_EQ(Im_CD_C().cacheKey(), picture.cacheKey());
}

// A usable tray icon: crisp at each panel size, see-through around the drive, with dark
// and light parts so it holds on light and dark panels alike.
TEST(TrayIcon, IsDrawnForEachPanelSizeAndReadsOnAnyPanel) {
    const QIcon icon = trayIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 22, 24, 32}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        int clear = 0, dark = 0, light = 0, maroon = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++clear;
                    continue;
                }
                const int grey = qGray(p);
                dark += grey < 60;
                light += grey > 180;
                maroon += (p | 0xFF000000u) == kMaroon;
            }
        }
        EXPECT_GT(clear, 0);
        EXPECT_GE(dark, size);
        EXPECT_GE(light, size);
        EXPECT_EQ(maroon, 0);
    }
    // Sizes between the drawn ones still come out at the size asked for.
    EXPECT_EQ(icon.pixmap(48).size(), QSize(48, 48));
}

// A panel on a screen scaled by 2 asks for twice the pixels: they are drawn at that size, with
// a one-pixel outline, not an enlarged or smoothed smaller icon.
TEST(TrayIcon, OtherSizesAreDrawnAtTheirOwnPixels) {
    const QIcon icon = trayIcon();
    const QRgb outline = qRgb(16, 16, 24);
    for (int size : {44, 48, 64}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        // The case's left edge: outline in the first column, the face right beside it.
        const int middle = size / 4;
        EXPECT_EQ(image.pixel(0, middle), outline);
        EXPECT_NE(image.pixel(1, middle), outline);
        for (int half : {16, 22, 32}) {
            if (size % half == 0) {
                const QImage enlarged = icon.pixmap(half).toImage().scaled(
                    size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                EXPECT_NE(image, enlarged.convertToFormat(QImage::Format_ARGB32)) << half;
            }
        }
    }
    const QPixmap scaled = icon.pixmap(QSize(22, 22), 2.0);
    EXPECT_EQ(scaled.size(), QSize(44, 44));
    EXPECT_EQ(scaled.toImage().convertToFormat(QImage::Format_ARGB32),
              icon.pixmap(44).toImage().convertToFormat(QImage::Format_ARGB32));
}

} // namespace
