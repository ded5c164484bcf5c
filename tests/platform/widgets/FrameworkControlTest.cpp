// Mouse events go through the real input path: without this, QTest bypasses it (no context
// menus, double clicks leave the button pressed, no tool tips).
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest/QTest>

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Hints.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace dravik;

namespace {

// A shown window with one control at (10, 10) that records what it reports.
struct ControlOnWindow : ::testing::Test {
    QWidget window;
    CanvasImage *control = nullptr;
    QStringList log;

    void SetUp() override {
        window.resize(200, 100);
        control = new CanvasImage(&window);
        control->setGeometry(10, 10, 50, 13);
        QObject::connect(control, &FrameworkControl::clicked, [this] { log << "click"; });
        QObject::connect(control, &FrameworkControl::doubleClicked, [this] { log << "dblclick"; });
        QObject::connect(
            control, &FrameworkControl::mousePressed, [this](Qt::MouseButton b, QPoint p) {
                log << QStringLiteral("down %1 %2,%3").arg(int(b)).arg(p.x()).arg(p.y());
            });
        QObject::connect(control, &FrameworkControl::mouseMoved, [this](QPoint p) {
            log << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y());
        });
        QObject::connect(control, &FrameworkControl::mouseReleased,
                         [this](Qt::MouseButton b, QPoint p) {
                             log << QStringLiteral("up %1 %2,%3").arg(int(b)).arg(p.x()).arg(p.y());
                         });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { QTest::qWait(1); }
};

} // namespace

TEST_F(ControlOnWindow, LeftClickReportsPressClickReleaseInControlCoordinates) {
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(log, QStringList({"down 1 5,6", "click", "up 1 5,6"}));
}

TEST_F(ControlOnWindow, ReleaseOutsideMakesNoClickButReachesThePressedControl) {
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseMove(&window, QPoint(150, 80));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(log, QStringList({"down 1 5,6", "move 140,70", "up 1 140,70"}));
}

TEST_F(ControlOnWindow, DoubleClickMakesOneClickOneDoubleClickAndTwoPresses) {
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(log.count("click"), 1);
    EXPECT_EQ(log.count("dblclick"), 1);
    EXPECT_EQ(log.count("down 1 3,3"), 2);
    EXPECT_EQ(log.count("up 1 3,3"), 2);
    EXPECT_EQ(log.last(), "up 1 3,3") << log.join(" | ").toStdString();
}

TEST_F(ControlOnWindow, RightClickOpensThePopupMenuAfterTheRelease) {
    QMenu menu;
    menu.addAction(QStringLiteral("Exit"));
    control->setPopupMenu(&menu);
    QObject::connect(control, &FrameworkControl::mouseReleased, [&](Qt::MouseButton, QPoint) {
        log << (menu.isVisible() ? "menu open at release" : "menu closed at release");
    });
    QTest::mouseClick(control, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(log.contains("menu closed at release"));
    EXPECT_FALSE(log.contains("click"));
    menu.hide();
}

TEST_F(ControlOnWindow, WithoutAPopupMenuARightClickOpensNoMenuAnywhere) {
    // The window would open its own menu if the request reached it.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    bool windowAsked = false;
    QObject::connect(&window, &QWidget::customContextMenuRequested, [&] { windowAsked = true; });
    QTest::mouseClick(control, Qt::RightButton, {}, QPoint(5, 5));
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 5),
                               control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &keyboard);
    QTest::qWait(10);
    EXPECT_FALSE(windowAsked);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ControlOnWindow, HintShowsAsToolTipInTheApplicationColourWithLinesAtCarriageReturns) {
    setApplicationHintColor(QColor(0, 255, 0));
    setApplicationHintHidePause(10000);
    control->setHint(QStringLiteral("<b>DATA</b> (D:) ext4\rTotal Size: 1,024 b"));
    control->setShowHint(true);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), hintDisplayText(control->hint()));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0, 255, 0));
    EXPECT_EQ(control->hint(), QStringLiteral("<b>DATA</b> (D:) ext4\rTotal Size: 1,024 b"))
        << "the stored hint keeps its carriage return";
    EXPECT_EQ(control->accessibleDescription(), control->hint());
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        << "the tip label hides after a short delay";

    // No tool tip where ShowHint is off.
    control->setShowHint(false);
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &again);
    EXPECT_FALSE(QToolTip::isVisible());
}

// The control's hint brought up as hovering does, with this hide pause.
void bringUpHint(CanvasImage *control, const QString &hint, int pause) {
    setApplicationHintHidePause(pause);
    control->setShowHint(true);
    control->setHint(hint);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control, &help);
}

// A hint brought up to date after it came up (a reading that answered late) shows the new
// text where it is; another control's hint, or one that has gone, is left alone.
TEST_F(ControlOnWindow, AHintShownTakesItsNewTextWhileUp) {
    bringUpHint(control, QStringLiteral("Free Space: 1,000 b"), 10000);
    ASSERT_TRUE(QToolTip::isVisible());
    control->setHint(QStringLiteral("Free Space: 996 b"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(),
              hintDisplayText(QStringLiteral("Free Space: 996 b")).toStdString());

    auto *other = new CanvasImage(&window);
    other->setGeometry(40, 10, 20, 20);
    other->setHint(QStringLiteral("another"));
    EXPECT_EQ(QToolTip::text().toStdString(),
              hintDisplayText(QStringLiteral("Free Space: 996 b")).toStdString());

    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    control->setHint(QStringLiteral("Free Space: 992 b"));
    EXPECT_FALSE(QToolTip::isVisible()) << "a hint that had gone came up again";
}

// A hint brought up to date still goes when its pause is over: the bytes of a busy drive
// move at every reading and would keep it up for good.
TEST_F(ControlOnWindow, AHintBroughtUpToDateGoesWhenItsPauseIsOver) {
    bringUpHint(control, QStringLiteral("Free Space: 1,000 b"), 1000);
    ASSERT_TRUE(QToolTip::isVisible());
    QTest::qWait(700);
    control->setHint(QStringLiteral("Free Space: 996 b"));
    ASSERT_TRUE(QToolTip::isVisible());
    // Its own 300 ms left, and a margin; a pause begun anew would keep it up 1000 ms.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 650))
        << "the new text began the pause anew";
    QToolTip::hideText();
}

TEST(HintDisplayText, SplitsAtCarriageReturnsAndShowsMarkupLiterally) {
    const QString shown = hintDisplayText(QStringLiteral("a<b>&c\rline 2"));
    EXPECT_TRUE(shown.contains(QStringLiteral("a&lt;b&gt;&amp;c<br>line 2")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\r')));
}
