// The tip line: Shift-click on the first bar, 49 ticks out, a pause, 49 ticks back.
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/window/panels/PanelsFixture.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "window/panels/TipLine.h"
#include "window/panels/Tips.h"

#include <QTest>
#include <set>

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
