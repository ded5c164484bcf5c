// The About and Setup panels sliding out of the first row's bar and back, one at a time.
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/window/panels/PanelsFixture.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "window/MainMenu.h"
#include "window/WindowState.h"

#include <QTest>

namespace dravik::test {
namespace {

const QRect Collapsed(244, 7, 0, 13);

using SlidePanelsTest = PanelsFixture;

TEST_F(SlidePanelsTest, AboutUnrollsIn93TicksAndRollsBackIn93) {
    const QRect bar = rowControl<CanvasImage>(form.get(), row::Im, 1)->geometry();
    ASSERT_EQ(bar.topLeft(), QPoint(246, 7));
    ASSERT_EQ(bar.height(), 13);
    form->transparency().N50trans1Click();
    form->mainMenu().about(); // the menu's "About"
    EXPECT_TRUE(opaque());
    EXPECT_EQ(panel1(), Collapsed);
    EXPECT_FALSE(about->Panel1()->isHidden());
    EXPECT_FALSE(about->Panel2()->isHidden());
    EXPECT_EQ(about->Panel2()->width(), 0);
    EXPECT_EQ(about->Panel4()->width(), 0);
    EXPECT_EQ(slides->timer2().interval(), 10);

    EXPECT_EQ(runToEnd(slides->timer2(), [this] { slides->Timer2Timer(); }), 93);
    EXPECT_EQ(panel1(), QRect(9, 7, 235, 173));
    EXPECT_EQ(about->Panel2()->width(), 80);
    EXPECT_EQ(about->Panel4()->width(), 80);
    EXPECT_TRUE(form->windowState().AboutOpen);

    form->transparency().N50trans1Click();
    slides->SpeedButton1Click();
    EXPECT_TRUE(opaque());
}

TEST_F(SlidePanelsTest, AboutClosesIn93TicksAndStaysShownAtWidthZero) {
    ASSERT_EQ(openAbout(), 93);
    slides->SpeedButton1Click();
    EXPECT_TRUE(form->windowState().AboutOpen); // true until the slide has ended
    EXPECT_EQ(runToEnd(slides->timer3(), [this] { slides->Timer3Timer(); }), 93);
    EXPECT_EQ(panel1(), Collapsed);
    EXPECT_EQ(about->Panel2()->width(), 0);
    EXPECT_FALSE(about->Panel1()->isHidden());
    EXPECT_FALSE(form->windowState().AboutOpen);
}

TEST_F(SlidePanelsTest, SetupUnrollsIn105TicksAndItsButtonSavesAndRollsItBackIn105) {
    form->transparency().N50trans1Click();
    form->mainMenu().setup(); // the menu's "Setup"
    EXPECT_TRUE(opaque());
    EXPECT_EQ(panel5(), Collapsed);
    EXPECT_FALSE(Panel5->isHidden());
    EXPECT_EQ(runToEnd(slides->timer4(), [this] { slides->Timer4Timer(); }), 105);
    EXPECT_EQ(panel5(), QRect(9, 7, 235, 308));
    EXPECT_TRUE(form->windowState().SetupOpen);

    form->transparency().N50trans1Click();
    forgetStore();
    slides->SpeedButton2Click();
    EXPECT_TRUE(opaque());
    EXPECT_EQ(stored(layout::Trans), "0") << "saved after turning opaque";
    EXPECT_EQ(stored(layout::UpdateTime), "10");
    EXPECT_EQ(runToEnd(slides->timer5(), [this] { slides->Timer5Timer(); }), 105);
    EXPECT_EQ(panel5(), Collapsed);
    EXPECT_FALSE(form->windowState().SetupOpen);
}

TEST_F(SlidePanelsTest, TheHideButtonsWorkByClick) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(openAbout(), 93);
    QTest::mouseClick(about->SpeedButton1(), Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_TRUE(slides->timer3().isActive());
    runToEnd(slides->timer3(), [this] { slides->Timer3Timer(); });

    ASSERT_EQ(openSetup(), 105);
    forgetStore();
    auto *button = form->findChild<FrameworkControl *>(QStringLiteral("SpeedButton2"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_TRUE(slides->timer5().isActive());
    EXPECT_TRUE(storeExists());
}

// A second request for an open panel only makes the window opaque.
TEST_F(SlidePanelsTest, AskingForAnOpenPanelOnlyTurnsTheWindowOpaque) {
    ASSERT_EQ(openAbout(), 93);
    form->transparency().N50trans1Click();
    slides->About1Click();
    EXPECT_TRUE(opaque());
    EXPECT_FALSE(slides->timer2().isActive());
    EXPECT_EQ(panel1(), QRect(9, 7, 235, 173));
    EXPECT_TRUE(form->windowState().AboutOpen);
    slides->SpeedButton1Click();
    runToEnd(slides->timer3(), [this] { slides->Timer3Timer(); });

    ASSERT_EQ(openSetup(), 105);
    form->transparency().N50trans1Click();
    forgetStore();
    slides->Setup1Click();
    EXPECT_TRUE(opaque());
    EXPECT_FALSE(slides->timer4().isActive());
    EXPECT_EQ(panel5(), QRect(9, 7, 235, 308));
    EXPECT_FALSE(storeExists());
}

TEST_F(SlidePanelsTest, AboutWhileSetupIsOpenClosesSetupFirstAndSaves) {
    ASSERT_EQ(openSetup(), 105);
    forgetStore();
    slides->About1Click();
    EXPECT_EQ(panel1(), Collapsed);
    slides->Timer2Timer(); // the first tick closes the Setup panel, saving
    EXPECT_TRUE(slides->timer5().isActive());
    EXPECT_TRUE(storeExists());
    EXPECT_EQ(stored(layout::Trans), "0");
    int ticks = 1;
    while (form->windowState().SetupOpen && ticks < 1000) {
        EXPECT_EQ(panel1(), Collapsed) << "the About panel waits, tick " << ticks;
        tickAll();
        ++ticks;
    }
    EXPECT_EQ(ticks, 106) << "the Setup panel's 105 closing ticks after the first";
    EXPECT_EQ(panel5(), Collapsed);
    tickAll();
    EXPECT_EQ(panel1(), QRect(239, 7, 5, 13)) << "unrolls on the first tick after";
    while (anySliding())
        tickAll();
    EXPECT_EQ(panel1(), QRect(9, 7, 235, 173));
    EXPECT_TRUE(form->windowState().AboutOpen);
    EXPECT_FALSE(form->windowState().SetupOpen);
}

TEST_F(SlidePanelsTest, SetupWhileAboutIsOpenClosesAboutFirstWithoutSaving) {
    ASSERT_EQ(openAbout(), 93);
    forgetStore();
    slides->Setup1Click();
    slides->Timer4Timer();
    EXPECT_TRUE(slides->timer3().isActive());
    int ticks = 1;
    while (form->windowState().AboutOpen && ticks < 1000) {
        EXPECT_EQ(panel5(), Collapsed) << "the Setup panel waits, tick " << ticks;
        tickAll();
        ++ticks;
    }
    EXPECT_EQ(ticks, 94) << "the About panel's 93 closing ticks after the first";
    while (anySliding())
        tickAll();
    EXPECT_EQ(panel5(), QRect(9, 7, 235, 308));
    EXPECT_EQ(panel1(), Collapsed);
    EXPECT_TRUE(form->windowState().SetupOpen);
    EXPECT_FALSE(storeExists()) << "closing the About panel saves nothing";
}

// Closing while the panel still opens ends the opening; the panel goes back and ends closed.
TEST_F(SlidePanelsTest, ACloseDuringTheOpeningEndsClosed) {
    slides->About1Click();
    for (int tick = 0; tick < 80; ++tick)
        slides->Timer2Timer();
    slides->SpeedButton1Click();
    EXPECT_FALSE(slides->timer2().isActive());
    EXPECT_GT(runToEnd(slides->timer3(), [this] { slides->Timer3Timer(); }), 0);
    EXPECT_EQ(panel1(), Collapsed);
    EXPECT_FALSE(form->windowState().AboutOpen);

    slides->Setup1Click();
    for (int tick = 0; tick < 70; ++tick)
        slides->Timer4Timer();
    slides->SpeedButton2Click();
    EXPECT_FALSE(slides->timer4().isActive());
    EXPECT_GT(runToEnd(slides->timer5(), [this] { slides->Timer5Timer(); }), 0);
    EXPECT_EQ(panel5(), Collapsed);
    EXPECT_FALSE(form->windowState().SetupOpen);
}

// "About" while the panel still opens: it collapses at once and unrolls from the start.
TEST_F(SlidePanelsTest, AboutDuringItsOpeningStartsAgainFromTheStrip) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    slides->About1Click();
    for (int tick = 0; tick < 30; ++tick)
        slides->Timer2Timer();
    slides->About1Click();
    EXPECT_EQ(panel1(), Collapsed);
    EXPECT_EQ(runToEnd(slides->timer2(), [this] { slides->Timer2Timer(); }), 93);
    EXPECT_EQ(panel1(), QRect(9, 7, 235, 173));
}

// A panel's own item while it closes: it rolls out again from where it got to, whether its
// flag is still set or the window was activated again meanwhile. Closing n ticks and opening
// again takes n ticks.
TEST_F(SlidePanelsTest, APanelPickedWhileItClosesRollsOutAgainFromWhereItIs) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    struct Case {
        const char *name;
        std::function<int()> open;
        void (SlidePanels::*close)();
        void (SlidePanels::*pick)();
        QTimer &(SlidePanels::*opening)();
        QTimer &(SlidePanels::*closing)();
        QWidget *panel;
        bool WindowState::*flag;
        QRect open_;
    };
    const Case cases[] = {
        {"About", [this] { return openAbout(); }, &SlidePanels::SpeedButton1Click,
         &SlidePanels::About1Click, &SlidePanels::timer2, &SlidePanels::timer3, about->Panel1(),
         &WindowState::AboutOpen, QRect(9, 7, 235, 173)},
        {"Setup", [this] { return openSetup(); }, &SlidePanels::SpeedButton2Click,
         &SlidePanels::Setup1Click, &SlidePanels::timer4, &SlidePanels::timer5, Panel5,
         &WindowState::SetupOpen, QRect(9, 7, 235, 308)},
    };
    for (const Case &c : cases) {
        for (const bool reactivated : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (reactivated ? ", reactivated" : ""));
            ASSERT_GT(c.open(), 0);
            for (const int closingTicks : {1, 20, 70}) {
                SCOPED_TRACE(closingTicks);
                (slides->*c.close)();
                for (int tick = 0; tick < closingTicks; ++tick)
                    tickAll();
                ASSERT_TRUE((slides->*c.closing)().isActive());
                // The activation's refresh lets events run: the closing timer may tick on its
                // own then.
                int ownTicks = 0;
                const QMetaObject::Connection counting = QObject::connect(
                    &(slides->*c.closing)(), &QTimer::timeout, [&ownTicks] { ++ownTicks; });
                if (reactivated)
                    form->FormActivate();
                QObject::disconnect(counting);
                const QRect closing = c.panel->geometry();
                form->transparency().N50trans1Click();
                (slides->*c.pick)();
                EXPECT_TRUE(opaque());
                EXPECT_FALSE((slides->*c.closing)().isActive());
                EXPECT_TRUE((slides->*c.opening)().isActive());
                EXPECT_EQ(c.panel->geometry(), closing) << "it does not jump back to the strip";
                EXPECT_FALSE(form->windowState().*c.flag) << "not open while it slides";
                EXPECT_EQ(runToEnd((slides->*c.opening)(), [this] { tickAll(); }),
                          closingTicks + ownTicks);
                EXPECT_EQ(c.panel->geometry(), c.open_);
                EXPECT_TRUE(form->windowState().*c.flag);
                EXPECT_FALSE(anySliding());
            }
            (slides->*c.close)();
            runToEnd((slides->*c.closing)(), [this] { tickAll(); });
            ASSERT_EQ(c.panel->geometry(), Collapsed);
        }
    }
}

// "Setup" asked for while the About panel is open waits for it to close; "About" picked during
// that closing keeps the About panel, and the Setup panel, not unrolled yet, stays closed.
// The same the other way round.
TEST_F(SlidePanelsTest, TheLastPickWinsWhileTheOtherPanelWaits) {
    ASSERT_EQ(openAbout(), 93);
    slides->Setup1Click();
    for (int tick = 0; tick < 10; ++tick)
        tickAll();
    ASSERT_TRUE(slides->timer3().isActive());
    slides->About1Click();
    EXPECT_FALSE(slides->timer4().isActive());
    // The first tick only started the closing: it went 9 ticks, and comes back in 9.
    EXPECT_EQ(runToEnd(slides->timer2(), [this] { tickAll(); }), 9);
    EXPECT_FALSE(anySliding());
    EXPECT_EQ(panel1(), QRect(9, 7, 235, 173));
    EXPECT_EQ(panel5(), Collapsed);
    EXPECT_TRUE(form->windowState().AboutOpen);
    EXPECT_FALSE(form->windowState().SetupOpen);

    slides->SpeedButton1Click();
    runToEnd(slides->timer3(), [this] { tickAll(); });
    ASSERT_EQ(openSetup(), 105);
    forgetStore();
    slides->About1Click();
    for (int tick = 0; tick < 10; ++tick)
        tickAll();
    ASSERT_TRUE(slides->timer5().isActive());
    EXPECT_TRUE(storeExists()) << "the Setup panel's closing saved";
    slides->Setup1Click();
    EXPECT_FALSE(slides->timer2().isActive());
    // Here the closing started within the first tick: 10 ticks.
    EXPECT_EQ(runToEnd(slides->timer4(), [this] { tickAll(); }), 10);
    EXPECT_FALSE(anySliding());
    EXPECT_EQ(panel5(), QRect(9, 7, 235, 308));
    EXPECT_EQ(panel1(), Collapsed);
    EXPECT_TRUE(form->windowState().SetupOpen);
    EXPECT_FALSE(form->windowState().AboutOpen);
}

// After the window becomes active again a shown panel counts as closed: its own item unrolls
// it from the strip, and the other item opens over it without closing it.
TEST_F(SlidePanelsTest, ReactivationClearsBothFlags) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(openAbout(), 93);
    form->FormActivate();
    EXPECT_FALSE(form->windowState().AboutOpen);
    EXPECT_FALSE(form->windowState().SetupOpen);

    EXPECT_EQ(openSetup(), 105);
    EXPECT_FALSE(slides->timer3().isActive());
    EXPECT_EQ(panel1(), QRect(9, 7, 235, 173)) << "the About panel was not closed";
    form->FormActivate();
    slides->About1Click();
    EXPECT_EQ(panel1(), Collapsed) << "unrolls again from the strip";
    EXPECT_TRUE(slides->timer2().isActive());
}

// The panels open above the rows, which were built after them.
TEST_F(SlidePanelsTest, OpenPanelsLieAboveTheRows) {
    ASSERT_EQ(openAbout(), 93);
    const QObjectList &children = form->children();
    const auto indexOf = [&children](const QObject *o) { return children.indexOf(o); };
    QWidget *bar = rowControl<CanvasImage>(form.get(), row::Im, 1);
    EXPECT_GT(indexOf(about->Panel1()), indexOf(bar));
    slides->SpeedButton1Click();
    runToEnd(slides->timer3(), [this] { slides->Timer3Timer(); });
    ASSERT_EQ(openSetup(), 105);
    EXPECT_GT(indexOf(Panel5), indexOf(bar));
}

} // namespace
} // namespace dravik::test

namespace dravik::test {
namespace {

// Tab reaches a panel's controls only while it is open: slid shut, it is still shown at no
// width, and a focus inside it would be lost from sight.
TEST_F(SlidePanelsTest, TabReachesAPanelsControlsOnlyWhileItShows) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *hide = form->findChild<FrameworkControl *>(QStringLiteral("SpeedButton2"));
    auto *unit = form->findChild<FrameworkControl *>(QStringLiteral("Panel15"));
    QWidget *period = form->findChild<QWidget *>(QStringLiteral("Edit1"));
    ASSERT_TRUE(hide && unit && period);
    ASSERT_EQ(openSetup(), 105);
    for (QWidget *w : {static_cast<QWidget *>(hide), static_cast<QWidget *>(unit), period})
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
    hide->setFocus(Qt::TabFocusReason);
    QTest::keyClick(hide, Qt::Key_Space); // "hide setup >>>" by the keyboard
    EXPECT_TRUE(slides->timer5().isActive());
    EXPECT_FALSE(hide->hasFocus()) << "a closing panel lets go of the focus at once";
    runToEnd(slides->timer5(), [this] { slides->Timer5Timer(); });
    EXPECT_FALSE(hide->hasFocus()) << "no focus left in the shut panel";
    for (QWidget *w : {static_cast<QWidget *>(hide), static_cast<QWidget *>(unit), period})
        EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
    ASSERT_EQ(openSetup(), 105);
    EXPECT_EQ(period->focusPolicy(), Qt::StrongFocus) << "its own policy back";
    EXPECT_EQ(hide->focusPolicy(), Qt::TabFocus);

    // The About panel: "hide about >>>", then the mail link, in reading order.
    slides->SpeedButton2Click();
    runToEnd(slides->timer5(), [this] { slides->Timer5Timer(); });
    ASSERT_EQ(openAbout(), 93);
    about->SpeedButton1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(about->SpeedButton1(), Qt::Key_Tab);
    EXPECT_TRUE(about->Label107()->hasFocus());
    QTest::keyClick(about->Label107(), Qt::Key_Return);
    EXPECT_EQ(launcher->uris, QStringList({AboutPanel::mailUri()}));
}

} // namespace
} // namespace dravik::test
