// Dragging the window by its rows: real mouse events on the real row controls.
#define QTEST_QPA_MOUSE_HANDLING
#include "strip/DriveRows.h"
#include "tests/window/WindowFixture.h"
#include "window/MainMenu.h"
#include "window/WindowDrag.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace dravik::test {
namespace {

class DragTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        auto v = std::make_unique<MountedVolumes>();
        v->drives['C'] = testing::FakeDrive{};
        v->drives['F'] = drive(volumes::DRIVE_CDROM, std::nullopt, std::nullopt);
        start(std::move(v));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->move(200, 150);
    }
    QWidget *control(const char *prefix, int slot) const {
        auto *c = rowControl<QWidget>(form.get(), prefix, slot);
        EXPECT_NE(c, nullptr) << prefix << slot;
        return c;
    }
    WindowState &state() { return form->windowState(); }
};

TEST_F(DragTest, TheGrabbedPointStaysUnderThePointer) {
    // Every control of a row that carries the drag.
    const struct {
        const char *prefix;
        int slot;
        QPoint grab;
    } controls[] = {
        // The size's shadow lies under the size text: only its one-pixel edge shows.
        {row::Im, 1, {20, 6}},
        {row::NameDisk, 1, {3, 4}},
        {row::LSize, 1, {2, 5}},
        {row::ImCD, 4, {5, 5}},
    };
    for (const auto &c : controls) {
        QWidget *w = control(c.prefix, c.slot);
        const QPoint windowBefore = form->pos();
        const QPoint grabbed = w->mapToGlobal(c.grab);
        QTest::mousePress(w, Qt::LeftButton, {}, c.grab);
        EXPECT_TRUE(state().DragActive) << c.prefix;
        EXPECT_EQ(QPoint(state().DragStartX, state().DragStartY), c.grab) << c.prefix;
        for (const QPoint step : {QPoint(30, 12), QPoint(-7, 40), QPoint(1, 1)}) {
            const QPoint pointer = w->mapToGlobal(c.grab) + step;
            QTest::mouseMove(w, w->mapFromGlobal(pointer));
            EXPECT_EQ(w->mapToGlobal(c.grab), pointer) << c.prefix;
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(w->mapToGlobal(c.grab)));
        EXPECT_FALSE(state().DragActive) << c.prefix;
        EXPECT_EQ(form->pos(), windowBefore + QPoint(24, 53)) << c.prefix;
        EXPECT_EQ(w->mapToGlobal(c.grab), grabbed + QPoint(24, 53)) << c.prefix;
        form->move(200, 150);
    }
}

TEST_F(DragTest, PressAndReleaseWithoutMovingLeavesTheWindow) {
    QWidget *bar = control(row::Im, 1);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 5));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(form->pos(), QPoint(200, 150));
}

TEST_F(DragTest, OtherButtonsMoveNothing) {
    WindowDrag &drag = form->windowDrag();
    QWidget *bar = control(row::Im, 1);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        drag.Image1MouseDown(bar, b, QPoint(40, 5));
        EXPECT_FALSE(state().DragActive);
        drag.Image1MouseMove(bar, QPoint(60, 40));
        EXPECT_EQ(form->pos(), QPoint(200, 150));
    }
}

TEST_F(DragTest, AReleaseAnywhereEndsTheDrag) {
    QWidget *bar = control(row::Im, 1);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_TRUE(state().DragActive);
    QTest::mouseMove(bar, QPoint(60, 5));
    EXPECT_EQ(form->pos(), QPoint(220, 150));
    // Released far from where it was pressed, over the see-through part: the pressed control
    // still gets the release (and the move there drags the window along). Outside the window
    // only a real X server delivers it: the desktop checks.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-200, 300));
    EXPECT_FALSE(state().DragActive);
    const QPoint moved = form->pos();
    QTest::mouseMove(bar, QPoint(80, 9));
    EXPECT_EQ(form->pos(), moved) << "no drag after the release";

    // A release of another button, or one reaching the panels' family, ends it as well.
    WindowDrag &drag = form->windowDrag();
    drag.Image1MouseDown(bar, Qt::LeftButton, QPoint(40, 5));
    drag.Image_cdMouseUp(form.get(), Qt::RightButton, QPoint(0, 0));
    EXPECT_FALSE(state().DragActive);
    drag.Image_cdMouseDown(form.get(), Qt::LeftButton, QPoint(4, 4));
    drag.Image_cdMouseMove(form.get(), QPoint(14, 9));
    EXPECT_EQ(form->pos(), moved + QPoint(10, 5));
}

// Qt hands the release to the pressed control: released over a neighbour, over the see-through
// part or over the type icon, a right press on a row control still opens the main popup menu,
// and moves nothing. Released outside the window it opens none.
TEST_F(DragTest, ARightPressOpensTheMainMenuWhereverOverTheWindowItIsReleased) {
    QMenu *main = form->mainMenu().PopupMenu1();
    const struct {
        const char *what;
        const char *pressed;
        QPoint at;         // in the pressed control
        const char *over;  // the control the release lands on, or none: a point of the form
        QPoint releasedAt; // in that control, or in the form
        bool opens;
    } cases[] = {
        {"size text onto the letter", row::LSize, {2, 5}, row::NameDisk, {3, 4}, true},
        {"letter onto the size text", row::NameDisk, {3, 4}, row::LSize, {2, 5}, true},
        {"bar onto the type icon", row::Im, {40, 6}, row::ImType, {4, 4}, true},
        {"bar onto the next row's bar", row::Im, {40, 6}, row::Im, {40, 20}, true},
        {"bar onto the see-through part", row::Im, {40, 6}, nullptr, {20, 300}, true},
        {"bar to outside the window", row::Im, {40, 6}, nullptr, {-200, 300}, false},
    };
    for (const auto &c : cases) {
        QWidget *pressed = control(c.pressed, 1);
        QWidget *over = c.over ? control(c.over, 1) : form.get();
        QTest::mousePress(pressed, Qt::RightButton, {}, c.at);
        QTest::mouseMove(over, c.releasedAt);
        QTest::mouseRelease(over, Qt::RightButton, {}, c.releasedAt);
        EXPECT_EQ(main->isVisible(), c.opens) << c.what;
        if (c.opens) {
            EXPECT_EQ(QApplication::activePopupWidget(), main) << c.what;
        }
        EXPECT_EQ(form->pos(), QPoint(200, 150)) << c.what;
        EXPECT_FALSE(state().DragActive) << c.what;
        main->hide();
    }
}

TEST_F(DragTest, TheTypeIconAndTheUnitLetterDoNotDrag) {
    for (const char *prefix : {row::ImType, row::LSizeByte}) {
        QWidget *w = control(prefix, 1);
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseMove(w, QPoint(40, 30));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(40, 30));
        EXPECT_EQ(form->pos(), QPoint(200, 150)) << prefix;
        EXPECT_FALSE(state().DragActive) << prefix;
    }
}

} // namespace
} // namespace dravik::test
