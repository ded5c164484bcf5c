// Same input path as the other widget tests of this program.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest/QTest>

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/WindowFont.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

using dravik::CanvasImage;

namespace {

// The control has no parent and is not shown; the tests read its pixels straight from picture(),
// so no window or paint event takes part.
struct Canvas : ::testing::Test {
    CanvasImage image;
    void SetUp() override { image.resize(10, 6); }
    QRgb at(int x, int y) const { return image.picture().pixel(x, y); }
};

// White is also what the tests expect of canvas pixels that no drawing call has touched.
const QRgb Pen = qRgb(10, 20, 30), Brush = qRgb(200, 100, 50), White = qRgb(255, 255, 255);

} // namespace

TEST_F(Canvas, RectangleOneHighIsASinglePenLineOverHalfOpenColumns) {
    image.setPenColor(QColor(Pen));
    image.setBrushColor(QColor(Brush));
    // Right and bottom are exclusive, so this covers columns 2..6 of row 3. With one row the top
    // and bottom edges coincide and the brush colour shows nowhere.
    image.Rectangle(2, 3, 7, 4);
    ASSERT_EQ(image.picture().size(), QSize(10, 6)) << "the canvas is the control's size";
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(at(x, y), (y == 3 && x >= 2 && x < 7) ? Pen : White) << x << "," << y;
}

TEST_F(Canvas, RectangleOutlinesWithPenAndFillsWithBrush) {
    image.setPenColor(QColor(Pen));
    image.setBrushColor(QColor(Brush));
    image.Rectangle(1, 1, 6, 5); // columns 1..5, rows 1..4
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 4;
            // That leaves columns 2..4 of rows 2..3 to the brush: six pixels inside an outline of
            // fourteen.
            const bool edge = inside && (x == 1 || x == 5 || y == 1 || y == 4);
            EXPECT_EQ(at(x, y), edge ? Pen : inside ? Brush : White) << x << "," << y;
        }
}

TEST_F(Canvas, EmptyRectangleDrawsNothingAndOutsidePartsAreClipped) {
    image.setPenColor(QColor(Pen));
    image.Rectangle(0, 0, 10, 6); // creates the canvas, all pen/white
    image.setPenColor(QColor(Brush));
    // Left equals right, so there are no columns to draw. The pen has changed since the outline
    // was made, so a stray pixel at x = 0 would show.
    image.Rectangle(0, 2, 0, 3);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(x, 2), x == 0 || x == 9 ? Pen : White);
    // Columns -5..399 reach past both sides, and only 0..9 exist. The rectangle is one row high,
    // so all ten pixels take the pen, which now holds the colour named Brush.
    image.Rectangle(-5, 2, 400, 3);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(x, 2), Brush);
}

TEST_F(Canvas, FrameRectPaintsTheOutermostPixelsInTheBrushColour) {
    image.setPenColor(QColor(Pen));
    // Pen and brush alike turn the whole canvas one colour, so each pixel FrameRect writes stands
    // out. The pen keeps that colour, which shows that the frame takes the brush.
    image.setBrushColor(QColor(Pen));
    image.Rectangle(0, 0, 10, 6);
    image.setBrushColor(QColor(Brush));
    image.FrameRect(image.rect());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool border = x == 0 || x == 9 || y == 0 || y == 5;
            EXPECT_EQ(at(x, y), border ? Brush : Pen) << x << "," << y;
        }
}

TEST(CanvasPicture, StretchesNearestPixelAndKeysOutTheBottomLeftColour) {
    QWidget window;
    window.resize(20, 20);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(128, 0, 0));
    window.setPalette(p);
    window.setAutoFillBackground(true);
    auto *image = new CanvasImage(&window);
    // At the window's origin the control's coordinates are also those of the grabbed window.
    // Stretching 2 by 2 pixels to this size gives each source pixel a block of 2 by 2.
    image->setGeometry(0, 0, 4, 4);

    // A 16-bit picture still holds channels of 0 and 255 exactly, so these colours compare equal
    // after the conversion to 32 bits.
    QImage picture(2, 2, QImage::Format_RGB16);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    picture.setPixel(0, 1, qRgb(0, 255, 0)); // bottom-left: the see-through colour
    // The same colour away from the corner shows that pixels are keyed out by colour, not by
    // position.
    picture.setPixel(1, 1, qRgb(0, 255, 0));
    image->setPicture(picture);
    image->setStretch(true);

    QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(0, 3), qRgb(0, 255, 0)) << "opaque until Transparent";

    image->setTransparent(true);
    shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both points come from the picture's bottom row, (0, 1) and (1, 1), and let the window's
    // colour through; (3, 0) comes from the blue pixel and stays.
    EXPECT_EQ(shown.pixel(0, 3), qRgb(128, 0, 0));
    EXPECT_EQ(shown.pixel(3, 2), qRgb(128, 0, 0));
    EXPECT_EQ(shown.pixel(3, 0), qRgb(0, 0, 255));

    image->setStretch(false); // natural size at the top left
    shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 255));
    // Column 2 lies beyond the unscaled picture though still inside the control, so the window
    // shows there.
    EXPECT_EQ(shown.pixel(2, 0), qRgb(128, 0, 0));
    EXPECT_EQ(image->picture().size(), QSize(2, 2)) << "the copy is kept unscaled";
}

TEST(CanvasPicture, DrawingAfterAPictureDrawsOnTheCopy) {
    CanvasImage image;
    image.resize(12, 12);
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    image.setPicture(picture);
    image.setPenColor(QColor(Pen));
    // QImage copies share their pixels until one is written to, so this drawing has to land in the
    // control's own copy and leave the caller's alone.
    image.Rectangle(0, 1, 3, 2);
    EXPECT_EQ(image.picture().pixel(1, 1), Pen);
    EXPECT_EQ(picture.pixel(1, 1), qRgb(1, 2, 3)) << "the caller's picture is untouched";
}

namespace {

// A canvas image with a label over part of it on a shown window; what the window shows is
// read back from its backing store, as the screen would show it.
struct CanvasOnScreen : ::testing::Test {
    QWidget window;
    CanvasImage *image = nullptr;
    dravik::FrameworkLabel *label = nullptr;

    void SetUp() override {
        window.resize(60, 30);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(128, 0, 0));
        window.setPalette(p);
        window.setAutoFillBackground(true);
        image = new CanvasImage(&window);
        image->setGeometry(5, 5, 40, 13);
        label = new dravik::FrameworkLabel(&window); // created later: drawn on top
        label->setFont(dravik::windowFont(true));
        label->setFontColor(Qt::yellow);
        label->setGeometry(20, 5, 8, 13);
        label->setText(QStringLiteral("0,9"));
        window.show();
        // Nothing can be read back from a window that is not yet exposed. A fatal failure here
        // also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    // Reads what has already reached the window, without asking a widget to paint; this is what
    // reveals a Refresh that left something out.
    QImage screen() const {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Renders the window and its children afresh, so the result does not depend on what earlier
    // paints left on the window.
    QImage fullRepaint() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Rows 0..12 of the image in one colour, columns [from, to) in another.
    void draw(QRgb base, int from, int to, QRgb part) {
        // Rectangles one row high use the pen alone, so the brush plays no part. With from equal
        // to to the second loop draws nothing and the whole image keeps the base colour.
        image->setPenColor(QColor(base));
        for (int y = 0; y < 13; ++y)
            image->Rectangle(0, y, 40, y + 1);
        image->setPenColor(QColor(part));
        for (int y = 0; y < 13; ++y)
            image->Rectangle(from, y, to, y + 1);
    }
};

} // namespace

TEST_F(CanvasOnScreen, RefreshShowsTheCanvasWhateverAnEarlierPaintShowed) {
    draw(Pen, 0, 10, Brush);
    image->Refresh();
    const QImage first = screen();
    draw(White, 0, 0, White); // drawn and shown by some other paint, without a Refresh
    image->repaint();
    // Proves that the window really changed in between; otherwise the last comparison would hold
    // even if the second Refresh did nothing.
    ASSERT_NE(screen(), first);
    draw(Pen, 0, 10, Brush); // back to the refreshed pixels
    // The canvas again equals the one last refreshed, but the window shows white. Comparing only
    // with the previous Refresh would find no change and leave the white standing.
    image->Refresh();
    EXPECT_EQ(screen(), first);
}

TEST_F(CanvasOnScreen, RefreshAfterSmallChangesShowsWhatAFullRepaintShows) {
    // Free parts growing and shrinking by a column or two, under and beside the label, and
    // a change of colour everywhere.
    const struct {
        QRgb base;
        int from, to;
        QRgb part;
    } steps[] = {
        {Pen, 0, 10, Brush}, {Pen, 0, 11, Brush}, {Pen, 0, 9, Brush},  {Pen, 0, 22, Brush},
        {Pen, 0, 23, Brush}, {Pen, 0, 21, Brush}, {Pen, 0, 21, Brush}, {White, 0, 21, Brush},
        {White, 0, 40, Pen}, {White, 0, 0, Pen},
    };
    // The canvas and window carry over from step to step, so the order matters. The label starts
    // at image column 15, so going from 11 to 9 stays beside it while 22, 23 and 21 end beyond its
    // left edge. The repeated 21 is a Refresh with nothing changed.
    for (const auto &s : steps) {
        draw(s.base, s.from, s.to, s.part);
        image->Refresh();
        ASSERT_EQ(screen(), fullRepaint()) << "free part " << s.to;
    }
}

TEST_F(CanvasOnScreen, RefreshedWhileHiddenShowsTheLatestCanvasWhenShown) {
    draw(Pen, 0, 10, Brush);
    image->Refresh();
    image->hide();
    draw(Pen, 0, 30, Brush);
    image->Refresh();
    image->show();
    QApplication::processEvents();
    EXPECT_EQ(screen(), fullRepaint());
    // Image column 25 is in the part only after the second draw (0..29, against 0..9 before), so
    // this pixel proves that the drawing made while hidden is the one shown.
    EXPECT_EQ(screen().pixel(5 + 25, 5 + 1), Brush);
}
