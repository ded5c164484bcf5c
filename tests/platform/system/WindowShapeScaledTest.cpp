// The window's shape on a screen scaled by 2 (QT_SCALE_FACTOR=2): it is found in the screen's
// pixels, so the edges of text and shapes that fall between layout pixels are kept exactly.
#include "platform/system/WindowShape.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using dravik::WindowShape;

namespace {

const QRgb kKey = qRgb(128, 0, 0);

// A child painting whatever it is given, in layout coordinates.
class Painter : public QWidget {
public:
    explicit Painter(QWidget *parent) : QWidget(parent) {}
    std::function<void(QPainter &)> paint = [](QPainter &) {};

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paint(p);
    }
};

struct ScaledShape : ::testing::Test {
    QWidget window;
    WindowShape *shape = nullptr;
    Painter *child = nullptr;

    void SetUp() override {
        window.resize(422, 354);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(kKey));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        shape = new WindowShape(&window);
        child = new Painter(&window);
        child->setGeometry(100, 50, 200, 60);
        ASSERT_EQ(window.devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    }

    // Every pixel of the window as the screen gets it.
    QRegion everyPixel() {
        const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(picture.size(), QSize(844, 708));
        return WindowShape::visibleRegion(picture, kKey);
    }
};

} // namespace

TEST_F(ScaledShape, TheShapeIsFoundInScreenPixels) {
    struct Case {
        const char *name;
        std::function<void(QPainter &)> paint;
        QRegion exactly; // when known in screen pixels
    };
    const Case cases[] = {
        {"a block of layout pixels", [](QPainter &p) { p.fillRect(10, 5, 20, 3, Qt::white); },
         QRegion(220, 110, 40, 6)},
        {"half a layout pixel high",
         [](QPainter &p) { p.fillRect(QRectF(0, 10.5, 30, 0.5), Qt::white); },
         QRegion(200, 121, 60, 1)},
        {"antialiased text and a circle",
         [](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::yellow);
             p.drawText(QRect(0, 0, 200, 30), Qt::AlignLeft, QStringLiteral("78.67 G C:"));
             p.drawEllipse(QRectF(120.25, 20.5, 40.5, 30.25));
         },
         QRegion()},
    };
    for (const Case &c : cases) {
        child->paint = c.paint;
        child->update();
        shape->updateNow();
        EXPECT_EQ(shape->region().xored(everyPixel()), QRegion()) << c.name;
        if (!c.exactly.isEmpty()) {
            EXPECT_EQ(shape->region().xored(c.exactly), QRegion()) << c.name;
        }
    }
}

TEST_F(ScaledShape, RepaintsOfTheShownWindowAreFollowedInScreenPixels) {
    int width = 40;
    child->paint = [&width](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::cyan);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0.5, 0.5, width + 0.25, 20.5));
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto shapeIsPicture = [&] { return shape->region().xored(everyPixel()).isEmpty(); };
    ASSERT_TRUE(QTest::qWaitFor(shapeIsPicture));
    for (int w : {90, 15, 150}) {
        width = w;
        child->update(QRect(0, 0, 160, 22)); // a repaint of part of the window
        EXPECT_TRUE(QTest::qWaitFor(shapeIsPicture)) << "width " << w;
    }
}
