// The tip line: Shift-click on the first bar, 49 ticks out, a pause, 49 ticks back.
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/window/panels/PanelsFixture.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "window/panels/TipLine.h"
#include "window/panels/Tips.h"

#include <QTest>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

namespace dravik::test {
namespace {

class TipLineTest : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        tips = &form->tipLine();
        front = tips->Label144();
        shadow = tips->Label151();
    }
    // A Shift-click through the window system, on the first row's bar.
    void clickBar(Qt::KeyboardModifiers keys) {
        QWidget *bar = rowControl<CanvasImage>(form.get(), row::Im, 1);
        QTest::mouseClick(bar, Qt::LeftButton, keys, QPoint(60, 5)); // right of the type icon
    }
    bool idle() {
        return !tips->timer7().isActive() && !tips->timer8().isActive() &&
               !tips->timer9().isActive();
    }
    void expectAtRest() {
        EXPECT_EQ(front->geometry(), QRect(247, 6, 2, 13));
        EXPECT_EQ(shadow->geometry(), QRect(248, 7, 2, 13));
        EXPECT_TRUE(front->isHidden());
        EXPECT_TRUE(shadow->isHidden());
    }
    TipLine *tips = nullptr;
    FrameworkLabel *front = nullptr;
    FrameworkLabel *shadow = nullptr;
};

TEST_F(TipLineTest, ShiftClickSlidesATipOutPausesAndSlidesItBack) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    expectAtRest();
    clickBar(Qt::ShiftModifier);
    ASSERT_TRUE(tips->timer7().isActive());
    EXPECT_EQ(tips->timer7().interval(), 10);
    EXPECT_FALSE(front->text().isEmpty());
    EXPECT_EQ(shadow->text(), front->text());

    for (int tick = 1; tick <= 49; ++tick) {
        tips->Timer7Timer();
        EXPECT_EQ(front->x(), 247 - 5 * tick) << tick;
        EXPECT_EQ(front->x() + front->width(), 249) << tick;
        EXPECT_EQ(shadow->geometry(), front->geometry().translated(1, 1)) << tick;
    }
    EXPECT_FALSE(front->isHidden());
    EXPECT_EQ(front->geometry(), QRect(2, 6, 247, 13));
    EXPECT_TRUE(tips->timer7().isActive());
    tips->Timer7Timer(); // tick 50 stops
    EXPECT_FALSE(tips->timer7().isActive());
    EXPECT_TRUE(tips->timer8().isActive());
    EXPECT_EQ(tips->timer8().interval(), 5000);
    EXPECT_EQ(front->geometry(), QRect(2, 6, 247, 13));

    clickBar(Qt::ShiftModifier); // while pausing: nothing starts
    EXPECT_FALSE(tips->timer7().isActive());

    tips->Timer8Timer();
    EXPECT_FALSE(tips->timer8().isActive());
    EXPECT_TRUE(tips->timer9().isActive());
    for (int tick = 1; tick <= 49; ++tick)
        tips->Timer9Timer();
    EXPECT_TRUE(tips->timer9().isActive());
    tips->Timer9Timer();
    EXPECT_TRUE(idle());
    expectAtRest();
}

// A coarse timer may end the pause up to 5 % early: at 5 s, aiming at the next whole second
// within 250 ms. Started 100 to 200 ms past a whole second of the monotonic clock, a coarse
// pause would end early by that much; the pause must last its 5 s from the tip's stop.
TEST_F(TipLineTest, ThePauseLastsFiveSecondsFromTheTipsStopNeverLess) {
    EXPECT_EQ(tips->timer8().timerType(), Qt::PreciseTimer);
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> pauseEnded;
    QObject::connect(&tips->timer8(), &QTimer::timeout, [&] { pauseEnded = Clock::now(); });
    tips->randommessage();
    for (int tick = 1; tick <= 49; ++tick)
        tips->Timer7Timer();
    const auto pastWholeSecond = [] {
        return Clock::now().time_since_epoch() % std::chrono::seconds(1);
    };
    while (pastWholeSecond() < std::chrono::milliseconds(100) ||
           pastWholeSecond() >= std::chrono::milliseconds(200))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Clock::time_point stopped = Clock::now();
    tips->Timer7Timer(); // tick 50: the tip stops, the pause begins
    ASSERT_TRUE(tips->timer8().isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pauseEnded.has_value(); }, 15000));
    EXPECT_GE(*pauseEnded - stopped, std::chrono::milliseconds(5000))
        << std::chrono::duration_cast<std::chrono::milliseconds>(*pauseEnded - stopped).count()
        << " ms";
    EXPECT_TRUE(tips->timer9().isActive());
}

// The form's labels are painted beneath its panels: the tip slides out over the first row but
// under an open Setup panel, whose top lines it must not cover.
TEST_F(TipLineTest, TheTipStaysBeneathAnOpenPanel) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(openSetup(), 105);
    const QRect panelTop(9, 7, 235, 24); // its frame and the "Current Date:" line
    const QImage before = form->grab(panelTop).toImage();
    tips->setRandom([](int) { return 9; }); // the longest tip
    clickBar(Qt::ShiftModifier);
    for (int tick = 1; tick <= 50; ++tick)
        tips->Timer7Timer();
    ASSERT_TRUE(tips->timer8().isActive());

    EXPECT_EQ(form->grab(panelTop).toImage(), before) << "the tip is drawn over the panel";
    const QObjectList &children = form->children();
    QWidget *bar = rowControl<CanvasImage>(form.get(), row::Im, 1);
    EXPECT_GT(children.indexOf(front), children.indexOf(bar)) << "beneath the first row";
    EXPECT_GT(children.indexOf(shadow), children.indexOf(bar)) << "beneath the first row";
    EXPECT_GT(children.indexOf(front), children.indexOf(shadow));
    // The tip is out: without the panel it shows there.
    Panel5->hide();
    const QImage uncovered = form->grab(panelTop).toImage();
    int lime = 0;
    for (int y = 0; y < uncovered.height(); ++y)
        for (int x = 0; x < uncovered.width(); ++x)
            lime += uncovered.pixelColor(x, y) == toQColor(clLime) ? 1 : 0;
    EXPECT_GT(lime, 50);
}

TEST_F(TipLineTest, APlainClickStartsNothing) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    clickBar(Qt::NoModifier);
    EXPECT_TRUE(idle());
    QTest::mouseClick(tips->Image26(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(idle());
    EXPECT_TRUE(front->isHidden());
    // The first bar has no one-drive refresh: no scan of C: alone.
    EXPECT_EQ(std::count(volumes->scans.begin(), volumes->scans.end(), 'C'), 0);

    QTest::mouseClick(tips->Image26(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_TRUE(tips->timer7().isActive()) << "the empty area starts it too";
}

TEST_F(TipLineTest, EveryTipCanAppearAndNoneIsEmpty) {
    std::set<QString> seen;
    for (int pick = 0; pick < 10; ++pick) {
        tips->setRandom([pick](int bound) {
            EXPECT_EQ(bound, 10);
            return pick;
        });
        tips->randommessage();
        EXPECT_EQ(front->text(), QString::fromLatin1(Tips[std::size_t(pick)]));
        EXPECT_EQ(shadow->text(), front->text());
        seen.insert(front->text());
    }
    EXPECT_EQ(seen.size(), 10u);

    // The real source: only texts of the table, never an empty one.
    tips->setRandom({});
    for (int n = 0; n < 200; ++n) {
        tips->randommessage();
        ASSERT_FALSE(front->text().isEmpty());
        seen.insert(front->text());
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(TipLineTest, TipLabelsAreFixedSizeAndClipped) {
    EXPECT_FALSE(front->autoSize());
    EXPECT_EQ(front->fontColor(), toQColor(clLime));
    EXPECT_EQ(shadow->fontColor(), toQColor(clRed));
    EXPECT_EQ(tips->Image26()->geometry(), QRect(70, 7, 150, 12));
    tips->setRandom([](int) { return 9; });
    tips->randommessage();
    EXPECT_EQ(front->width(), 2) << "a new text does not resize the label";
}

} // namespace
} // namespace dravik::test
