/*
 * Checks that a window shows exactly its painted pixels and none of its key-coloured background.
 * The WindowShapeRegion tests run visibleRegion() on images and compare the region with the
 * pixels. The WindowShapeWidget tests put children on a key-coloured window and read the native
 * window's mask, either after updateNow() or after the event loop has run, with recomputeCount()
 * telling how often the shape was worked out. Event filters record which children were painted and
 * which mask was in place at a repaint. Most timing checks let the set-up settle first, so that
 * only the change under test is counted.
 */
#include "platform/system/WindowShape.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <map>
#include <set>

using dravik::CanvasImage;
using dravik::FrameworkLabel;
using dravik::WindowShape;

namespace {

// The fixture's background, the holes and some test bars spell out the same colour as 128, 0, 0;
// they have to change together with this.
const QRgb kKey = qRgb(128, 0, 0);

// The slow, obviously right answer: every pixel asked one by one. Empty when they agree,
// else the first pixel where the region and the picture differ.
std::string differences(const QRegion &region, const QImage &picture) {
    // The loop below asks only about points inside the picture, so a region reaching past it needs
    // a check of its own. An empty region is let through because its bounding rectangle is null,
    // and QRect::contains() is false for a null rectangle.
    if (!picture.rect().contains(region.boundingRect()) && !region.isEmpty())
        return "region reaches outside the picture";
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Only the three colour bytes are compared; the mask drops the alpha.
            const bool painted = (picture.pixel(x, y) & 0xFFFFFFu) != (kKey & 0xFFFFFFu);
            if (region.contains(QPoint(x, y)) != painted)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) +
                       (painted ? " painted but not in the region"
                                : " see-through but in the region");
        }
    return {};
}

// Compares by area: the exclusive or is empty exactly when both cover the same pixels, however
// each is cut into rectangles.
bool sameArea(const QRegion &a, const QRegion &b) { return a.xored(b).isEmpty(); }

QImage keyImage(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(kKey);
    return picture;
}

TEST(WindowShapeRegion, AllKeyColourIsEmpty) {
    EXPECT_TRUE(WindowShape::visibleRegion(keyImage(422, 354), kKey).isEmpty());
}

TEST(WindowShapeRegion, ShapesMatchThePixelsExactly) {
    struct Case {
        const char *name;
        std::function<void(QPainter &)> paint;
    };
    // The first case paints column 421 of row 353, the last of both in a 422 by 354 picture, and
    // so catches a scan that stops one short.
    const Case cases[] = {
        {"one pixel in a corner",
         [](QPainter &p) { p.fillRect(QRect(421, 353, 1, 1), Qt::white); }},
        {"two runs in a row",
         [](QPainter &p) {
             // Columns 0 to 2 and 10 to 12 of one row, with key colour between them that must stay
             // out of the region.
             p.fillRect(QRect(0, 5, 3, 1), Qt::white);
             p.fillRect(QRect(10, 5, 3, 1), Qt::blue);
         }},
        {"touching colours are one run",
         [](QPainter &p) {
             // Columns 10 to 14 and 15 to 19: the colour changes at 15 but no key pixel lies
             // between, so there must be no gap.
             p.fillRect(QRect(10, 10, 5, 20), Qt::white);
             p.fillRect(QRect(15, 10, 5, 20), Qt::blue);
         }},
        {"nested bars",
         [](QPainter &p) {
             // The outer bar covers columns 100 to 399 and the hole 102 to 397, with magenta back
             // in at 200 to 299. Row 25 therefore has three runs: 100 to 101, 200 to 299 and 398
             // to 399.
             p.fillRect(QRect(100, 20, 300, 15), Qt::cyan);
             p.fillRect(QRect(102, 22, 296, 11), QColor(128, 0, 0)); // a key-coloured hole
             p.fillRect(QRect(200, 22, 100, 11), Qt::magenta);
         }},
        {"near-key colours count as painted",
         [](QPainter &p) {
             // One step away from the key in red, then in blue: the comparison has to be exact,
             // with no tolerance.
             p.fillRect(QRect(0, 0, 4, 4), QColor(129, 0, 0));
             p.fillRect(QRect(0, 4, 4, 4), QColor(128, 0, 1));
         }},
        {"antialiased text",
         [](QPainter &p) {
             p.setPen(Qt::yellow);
             // Blends the edges with the key-coloured ground; such pixels count as painted unless
             // they come out as exactly the key.
             p.setRenderHint(QPainter::Antialiasing);
             p.drawText(QRect(20, 100, 300, 40), Qt::AlignLeft, QStringLiteral("123,45 Gbyt C:"));
             p.drawEllipse(QRect(50, 200, 80, 60));
         }},
    };
    for (const Case &c : cases) {
        QImage picture = keyImage(422, 354);
        {
            // The block ends the painter before the picture is read.
            QPainter painter(&picture);
            c.paint(painter);
        }
        EXPECT_EQ(differences(WindowShape::visibleRegion(picture, kKey), picture), "") << c.name;
    }
}

TEST(WindowShapeRegion, RandomNoiseMatchesThePixels) {
    QImage picture = keyImage(64, 48);
    // The fixed seed gives the same noise in each run, so a failure can be repeated. About one
    // pixel in three turns white, and rows 9 to 19 end up equal.
    QRandomGenerator random(42);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (random.bounded(3) == 0)
                picture.setPixel(x, y, qRgb(255, 255, 255));
    // Repeat some rows so that bands of several rows occur.
    for (int y = 10; y < 20; ++y)
        std::memcpy(picture.scanLine(y), picture.constScanLine(9), size_t(picture.bytesPerLine()));
    EXPECT_EQ(differences(WindowShape::visibleRegion(picture, kKey), picture), "");
}

TEST(WindowShapeRegion, EqualRowsBecomeOneRectangle) {
    QImage picture = keyImage(422, 354);
    QPainter(&picture).fillRect(QRect(10, 10, 100, 200), Qt::white);
    // A comparison of pixels cannot see this: 200 rectangles one row high would cover the same
    // area as the single one of 100 by 200.
    EXPECT_EQ(WindowShape::visibleRegion(picture, kKey).rectCount(), 1);
}

TEST(WindowShapeRegion, TheKeyIsComparedWithoutAlpha) {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(128, 0, 0, 0));
    // The key colour is put in both fully transparent and opaque, and both must be see-through;
    // only the black pixel at 4,4 is left.
    picture.setPixel(3, 3, qRgba(128, 0, 0, 255));
    picture.setPixel(4, 4, qRgba(0, 0, 0, 255));
    EXPECT_EQ(WindowShape::visibleRegion(picture, kKey), QRegion(4, 4, 1, 1));
}

// A window like the gadget: key-coloured background, painted children.
class WindowShapeWidget : public ::testing::Test {
protected:
    QWidget window;
    WindowShape *shape = nullptr;

    void SetUp() override {
        window.resize(422, 354);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(128, 0, 0));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        shape = new WindowShape(&window);
        // Creates the native window, because shown() goes through windowHandle() and several tests
        // read the mask without ever showing the window.
        window.winId();
    }

    // The shape the native window has.
    QRegion shown() const { return window.windowHandle()->mask(); }

    // The window owns the label. The explicit show() is needed for blocks added after the window
    // is visible, since a child added then stays hidden.
    QLabel *addBlock(const QRect &geometry, QColor colour) {
        auto *label = new QLabel(&window);
        label->setGeometry(geometry);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colour);
        label->setPalette(palette);
        label->show();
        return label;
    }
};

TEST_F(WindowShapeWidget, TheMaskIsThePaintedChildren) {
    addBlock(QRect(300, 10, 100, 20), Qt::blue);
    addBlock(QRect(10, 300, 50, 30), Qt::yellow);
    shape->updateNow();
    EXPECT_TRUE(sameArea(shown(), QRegion(300, 10, 100, 20) + QRegion(10, 300, 50, 30)));
}

TEST_F(WindowShapeWidget, APartAppearingOutsideTheOldShapeIsFound) {
    addBlock(QRect(300, 10, 100, 20), Qt::blue);
    shape->updateNow();
    // Rows 200 to 239 lie wholly outside the old mask of rows 10 to 29, so an update that looked
    // only inside the old shape would miss them.
    QLabel *later = addBlock(QRect(0, 200, 422, 40), Qt::green);
    shape->updateNow();
    EXPECT_TRUE(sameArea(shown(), QRegion(300, 10, 100, 20) + QRegion(0, 200, 422, 40)));

    later->hide();
    shape->updateNow();
    EXPECT_TRUE(sameArea(shown(), QRegion(300, 10, 100, 20)));
}

TEST_F(WindowShapeWidget, AMovedPanelMovesTheMask) {
    // Covers columns -200 to -1, so it ends just left of the window.
    QLabel *panel = addBlock(QRect(-200, 50, 200, 100), Qt::gray); // slid out of view
    shape->updateNow();
    const QRegion hidden = shown();
    EXPECT_TRUE(hidden.intersected(window.rect()).isEmpty());

    panel->move(0, 50);
    shape->updateNow();
    EXPECT_TRUE(sameArea(shown(), QRegion(0, 50, 200, 100)));
}

TEST_F(WindowShapeWidget, NothingPaintedMeansNothingShown) {
    shape->updateNow();
    // Not "no mask", which would show the whole key-coloured window.
    EXPECT_FALSE(shown().isEmpty());
    // The mask is then a region that lies outside the window, which is why other tests cut shown()
    // down to window.rect() before they compare.
    EXPECT_TRUE(shown().intersected(window.rect()).isEmpty());
}

TEST_F(WindowShapeWidget, ARecreatedNativeWindowGetsTheShapeAgain) {
    addBlock(QRect(300, 10, 100, 20), Qt::blue);
    window.show();
    shape->updateNow();
    // Changing the window flags re-creates the native window.
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Changing the flags hides the window, so it is shown again. No updateNow() follows: the shape
    // has to reach the new native window by itself.
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(sameArea(shown(), QRegion(300, 10, 100, 20)));
}

TEST_F(WindowShapeWidget, RequestsAreCoalescedUntilTheEventLoopRuns) {
    addBlock(QRect(300, 10, 100, 20), Qt::blue);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(sameArea(shown(), QRegion(300, 10, 100, 20)));
    addBlock(QRect(10, 300, 50, 30), Qt::yellow);
    // Read after the set-up has settled, so before + 1 covers both requests and whatever the new
    // block set off.
    const int before = shape->recomputeCount();
    shape->scheduleUpdate();
    shape->scheduleUpdate();
    EXPECT_EQ(shape->recomputeCount(), before) << "updated before the event loop ran";
    QApplication::processEvents();
    EXPECT_EQ(shape->recomputeCount(), before + 1) << "not one update for the two requests";
    // On the screen, what widens the shape follows the paint that brings it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sameArea(shown(), QRegion(300, 10, 100, 20) + QRegion(10, 300, 50, 30)); },
        1000));
}

// Before the window is shown nobody sees its shape: whatever is written and repainted then
// is looked at once, as the window is shown, and it is shown with that shape.
TEST_F(WindowShapeWidget, AWindowNotYetShownIsLookedAtOnceAsItShows) {
    const int before = shape->recomputeCount();
    QLabel *first = addBlock(QRect(300, 10, 100, 20), Qt::blue);
    first->repaint();
    shape->scheduleUpdate();
    QApplication::processEvents();
    addBlock(QRect(10, 300, 50, 30), Qt::yellow)->repaint();
    EXPECT_EQ(shape->recomputeCount(), before) << "looked at while nobody could see it";
    window.show(); // the native window is shown with the shape it has now
    EXPECT_EQ(shape->recomputeCount(), before + 1);
    // Checked with no event loop run after show(), so the mask must be in place by the time show()
    // returns.
    EXPECT_TRUE(sameArea(shown(), QRegion(300, 10, 100, 20) + QRegion(10, 300, 50, 30)));
}

// A child that paints part of itself and asks only for a repaint, as the strip's labels do
// when their text changes.
class PartPainter : public QWidget {
public:
    using QWidget::QWidget;
    // Width painted from the left edge. Setting it repaints nothing; an update() has to follow. To
    // the right of it the window's key colour shows through.
    int paintedWidth = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(0, 0, paintedWidth, height(), Qt::yellow);
    }
};

TEST_F(WindowShapeWidget, FollowsRepaintsOfTheShownWindowByItself) {
    auto *text = new PartPainter(&window);
    text->setGeometry(300, 10, 100, 13);
    text->paintedWidth = 40;
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(sameArea(shown(), QRegion(300, 10, 40, 13)));

    text->paintedWidth = 70;
    text->update();
    QApplication::processEvents();
    // A second pass, because a wider mask follows the paint that brings the new pixels.
    QApplication::processEvents();
    EXPECT_TRUE(sameArea(shown(), QRegion(300, 10, 70, 13)));
}

// The mask the native window has each time the window repaints part of itself on the screen.
// The shape's own renderings paint all of the window; repaints of the screen only what changed.
class MaskAtRepaint : public QObject {
public:
    // The filter sees a paint event before the window handles it, so the mask it records is the
    // one the new picture appears under.
    explicit MaskAtRepaint(QWidget *window) : window_(window) { window->installEventFilter(this); }
    std::vector<QRegion> masks;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // A paint of the full rectangle is taken for the shape's own rendering and skipped; a
        // screen repaint of the whole window would be skipped as well.
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent *>(event)->region() != QRegion(window_->rect()))
            masks.push_back(window_->windowHandle()->mask());
        return false;
    }

private:
    QWidget *window_;
};

// When the window repaints a change, the mask holds only pixels that are painted both before
// and after it: vacated pixels turn key-coloured, new ones are key-coloured until then.
TEST_F(WindowShapeWidget, TheMaskAtARepaintHoldsOnlyPixelsPaintedBeforeAndAfter) {
    struct Case {
        const char *name;
        std::function<void(PartPainter &)> change;
        QRegion after;
    };
    // The text covers columns 300 to 369. Narrowed to 20, the common part is 300 to 319; widened
    // to 90, it stays 300 to 369; hidden, it is empty; moved to 320, it is 320 to 369. So the mask
    // has to shrink before the paint and grow only after it.
    const QRegion before(300, 10, 70, 13);
    const Case cases[] = {
        {"a text narrows",
         [](PartPainter &text) {
             text.paintedWidth = 20;
             text.update();
         },
         QRegion(300, 10, 20, 13)},
        {"a text widens",
         [](PartPainter &text) {
             text.paintedWidth = 90;
             text.update();
         },
         QRegion(300, 10, 90, 13)},
        {"a part is hidden", [](PartPainter &text) { text.hide(); }, QRegion()},
        {"a part moves", [](PartPainter &text) { text.move(320, 10); }, QRegion(320, 10, 70, 13)},
    };
    for (const Case &c : cases) {
        auto *text = new PartPainter(&window);
        text->setGeometry(300, 10, 100, 13);
        text->paintedWidth = 70;
        text->show();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sameArea(shown(), before); })) << c.name;
        QTest::qWait(20); // nothing of the set-up left pending

        // Created once the set-up is quiet, so the first mask recorded belongs to the change.
        MaskAtRepaint spy(&window);
        c.change(*text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.masks.empty(); }))
            << c.name << ": the window was not repainted";
        QTest::qWait(50); // the later repaints too
        // Later repaints (exposures of the widened mask) paint the new picture only.
        const QRegion atRepaint = spy.masks.front().intersected(window.rect());
        EXPECT_TRUE(sameArea(atRepaint, before.intersected(c.after)))
            << c.name << ": key colour shown";
        // Waits for the final mask, cut to the window because a hidden part leaves a mask that
        // lies outside it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return sameArea(shown().intersected(window.rect()), c.after);
        })) << c.name;
        // Each case starts from a window without children; the event pass lets the removal be
        // repainted before the next one.
        delete text;
        QApplication::processEvents();
    }
}

} // namespace

namespace {

// A part with a key-coloured hole painted by a child of its own, as the panels have.
class Holed : public QWidget {
public:
    explicit Holed(QWidget *parent) : QWidget(parent) {
        hole = new QWidget(this);
        hole->setGeometry(5, 3, 10, 6);
        QPalette palette = hole->palette();
        palette.setColor(QPalette::Window, QColor(128, 0, 0));
        hole->setPalette(palette);
        hole->setAutoFillBackground(false);
        // The hole is a plain QWidget that paints nothing itself, so its parent paints it from the
        // filter. That works because the filter runs during the hole's own paint event, when a
        // painter may be opened on it.
        hole->installEventFilter(this);
    }
    QWidget *hole;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::cyan); }
    // Installed on the hole alone, so the watched object needs no check. Returning false lets the
    // event go on to the hole.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            QPainter(hole).fillRect(hole->rect(), QColor(128, 0, 0));
        return false;
    }
};

// Paint events of the window's children, by child.
class ChildPaints : public QObject {
public:
    explicit ChildPaints(QWidget *window) : window_(window) {
        // On the application the filter sees events for objects of other windows too, hence the
        // ancestor test. A window.grab() also sends paint events to the children, so the counts
        // must be read before one is made.
        QCoreApplication::instance()->installEventFilter(this);
    }
    std::map<const QObject *, int> count;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched != window_ && watched->isWidgetType() &&
            window_->isAncestorOf(static_cast<QWidget *>(watched)))
            ++count[watched];
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

// A repaint of part of the window looks again at that part alone, and the shape it finds is
// the one a look at every pixel finds.
TEST_F(WindowShapeWidget, ARepaintLooksAgainAtTheRepaintedPartAlone) {
    std::vector<PartPainter *> rows;
    for (int n = 0; n < 20; ++n) {
        auto *text = new PartPainter(&window);
        // Rows 13 high at a step of 14 leave one key-coloured line between them, and each width
        // differs, from 30 to 49. The last row starts at 270, clear of the edge text at 300.
        text->setGeometry(300, 4 + 14 * n, 100, 13);
        text->paintedWidth = 30 + n;
        rows.push_back(text);
    }
    auto *edge = new PartPainter(&window); // reaches past the right edge
    // Columns 380 to 479 in a window 422 wide, so only 42 of them can be seen. Widened to 90, the
    // painted part must be cut off at column 421.
    edge->setGeometry(380, 300, 100, 13);
    edge->paintedWidth = 30;
    auto *panel = new Holed(&window);
    panel->setGeometry(20, 20, 60, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(30);

    // The reference: renders the whole window afresh and looks at each pixel, so it owes nothing
    // to earlier partial updates.
    auto everyPixel = [&] {
        QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return WindowShape::visibleRegion(picture, kKey);
    };
    ASSERT_TRUE(sameArea(shown().intersected(window.rect()), everyPixel()));

    struct Change {
        const char *name;
        std::function<void()> make;
        // A permission, not a demand: a child listed here may go unpainted, but one not listed
        // must not be painted.
        std::set<const QObject *> repainted; // the children the change may repaint
    };
    const Change changes[] = {
        {"a text narrows",
         [&] {
             rows[3]->paintedWidth = 5;
             rows[3]->update();
         },
         {rows[3]}},
        {"part of a text widens",
         [&] {
             rows[7]->paintedWidth = 80;
             // This text was 37 wide, so columns 30 to 89 take in all the new pixels, 37 to 79,
             // though only part of the child is repainted.
             rows[7]->update(QRect(30, 0, 60, 13));
         },
         {rows[7]}},
        {"a text past the edge widens",
         [&] {
             edge->paintedWidth = 90;
             edge->update();
         },
         {edge}},
        {"a hole moves", [&] { panel->hole->move(30, 8); }, {panel, panel->hole}},
        {"a part is hidden", [&] { rows[12]->hide(); }, {}},
    };
    for (const Change &c : changes) {
        const int recomputes = shape->recomputeCount();
        ChildPaints paints(&window);
        c.make();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shape->recomputeCount() > recomputes; }))
            << c.name;
        QTest::qWait(30); // and nothing more
        // An update that rendered the whole window would send paint events to the untouched rows
        // and fail here.
        for (const auto &[child, count] : paints.count)
            EXPECT_TRUE(c.repainted.count(child)) << c.name << ": another child was painted";
        // The wait above ends at the first update; the pause after it gives a second one time to
        // show up.
        EXPECT_EQ(shape->recomputeCount(), recomputes + 1) << c.name;
        EXPECT_TRUE(sameArea(shown().intersected(window.rect()), everyPixel())) << c.name;
    }
}

// The controls that paint themselves for the shape (texts, canvases) give it the pixels their
// paints put on the screen, whatever they show: text, a shadow, a disabled text, a bar.
TEST_F(WindowShapeWidget, ControlsPaintingThemselvesGiveTheShapeTheirOwnPixels) {
    auto *text = new FrameworkLabel(&window);
    text->move(300, 10);
    text->setText(QStringLiteral("1,234.5"));
    auto *shadow = new FrameworkLabel(&window);
    // Created after the text and so above it, one pixel right and down: its black covers part of
    // the yellow or other text colour beneath, and both count as painted.
    shadow->move(301, 11);
    shadow->setFontColor(Qt::black);
    shadow->setText(QStringLiteral("1,234.5"));
    auto *bar = new CanvasImage(&window);
    bar->setGeometry(200, 40, 90, 12);
    // Paints all of the bar blue before the yellow, so nothing of an earlier value is left behind.
    auto paintBar = [bar](int used) {
        bar->setBrushColor(Qt::blue);
        bar->Rectangle(0, 0, 90, 12);
        bar->setBrushColor(Qt::yellow);
        bar->Rectangle(1, 1, used, 11);
        bar->Refresh();
    };
    paintBar(30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(30);
    auto everyPixel = [&] {
        QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return WindowShape::visibleRegion(picture, kKey);
    };
    ASSERT_TRUE(sameArea(shown().intersected(window.rect()), everyPixel()));

    // The changes build on one another: once the text reads "7", the shadow still holds the longer
    // string, and the text stays disabled to the end.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"a longer text",
         [&] {
             text->setText(QStringLiteral("91,234.56"));
             shadow->setText(QStringLiteral("91,234.56"));
         }},
        {"a shorter text", [&] { text->setText(QStringLiteral("7")); }},
        {"a disabled text", [&] { text->setEnabled(false); }},
        {"a bar moving", [&] { paintBar(70); }},
        {"a bar with the key colour in it",
         [&] {
             // Key colour drawn by a control is see-through like the background, so this cuts a
             // hole in the bar's shape.
             bar->setBrushColor(QColor(128, 0, 0));
             bar->Rectangle(10, 3, 40, 9);
             bar->Refresh();
         }},
    };
    for (const auto &[name, make] : changes) {
        const int recomputes = shape->recomputeCount();
        make();
        // Only asks for at least one update, as the first change touches two labels; the pause
        // lets any others finish before the comparison.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shape->recomputeCount() > recomputes; })) << name;
        QTest::qWait(30);
        EXPECT_TRUE(sameArea(shown().intersected(window.rect()), everyPixel())) << name;
    }
}

TEST_F(WindowShapeWidget, AnIdleWindowIsNotLookedAtAgain) {
    addBlock(QRect(300, 10, 100, 20), Qt::blue);
    auto *text = new PartPainter(&window);
    text->setGeometry(10, 10, 100, 13);
    text->paintedWidth = 40;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(30);
    // Taken after the first paints have settled. If looking at the window caused a repaint that
    // led to another look, the count would go on rising during the wait.
    const int recomputes = shape->recomputeCount();
    QTest::qWait(100);
    EXPECT_EQ(shape->recomputeCount(), recomputes);
}
