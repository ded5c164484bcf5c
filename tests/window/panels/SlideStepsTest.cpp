// The slides on plain numbers: how many ticks each takes and where it ends.
#include "window/panels/SlideSteps.h"

#include <gtest/gtest.h>

#include <functional>

namespace dravik::slide {
namespace {

// Left, top, width and height of the bar the slides start from: the same place the window tests
// check for the first row's bar.
constexpr Box Anchor{246, 7, 150, 13};

// Ticks until the step reports the slide done; fails past a limit instead of looping.
int ticksUntilDone(const std::function<bool()> &step) {
    for (int tick = 1; tick <= 1000; ++tick)
        if (step())
            return tick;
    // FAIL() needs a void function, so the failure is recorded without leaving, and the -1
    // returned next matches no expected count.
    ADD_FAILURE() << "the slide never ends";
    return -1;
}

TEST(SlideSteps, CollapsedPanelIsAStripAtTheBar) {
    // The strip's left is 246 - 2 = 244; top and height are the bar's own.
    EXPECT_EQ(collapsedAt(Anchor), (Box{244, 7, 0, 13}));
}

TEST(SlideSteps, AboutOpensIn93TicksAndClosesIn93) {
    AboutShape about{collapsedAt(Anchor), 0, 0};
    // At 5 pixels a tick, 235 of width take 47 ticks, 160 of height 32 and 80 of frame 16. Each
    // later phase starts within the last tick of the one before, so 47 + 32 + 16 - 2 = 93.
    EXPECT_EQ(ticksUntilDone([&] { return aboutOpeningStep(about); }), 93);
    EXPECT_EQ(about, (AboutShape{{9, 7, 235, 173}, 80, 80}));
    EXPECT_EQ(ticksUntilDone([&] { return aboutClosingStep(about, Anchor.height); }), 93);
    EXPECT_EQ(about, (AboutShape{{244, 7, 0, 13}, 0, 0}));
}

TEST(SlideSteps, AboutPhasesFollowInTheSameTick) {
    AboutShape about{collapsedAt(Anchor), 0, 0};
    for (int tick = 1; tick < 47; ++tick)
        aboutOpeningStep(about);
    EXPECT_EQ(about.panel, (Box{14, 7, 230, 13}));
    aboutOpeningStep(about); // the last widening step also drops the first 5 pixels
    EXPECT_EQ(about.panel, (Box{9, 7, 235, 18}));
    EXPECT_EQ(about.frameWidth, 0);
    // These 31 ticks add 155 to the height of 18, giving 173.
    for (int tick = 48; tick <= 78; ++tick)
        aboutOpeningStep(about);
    EXPECT_EQ(about.panel.height, 173);
    EXPECT_EQ(about.frameWidth, 5); // the last drop also opens the frame
}

TEST(SlideSteps, SetupOpensIn105TicksAndClosesIn105) {
    Box setup = collapsedAt(Anchor);
    // 47 widening ticks and 59 for the height (295 / 5) share one tick: 105.
    EXPECT_EQ(ticksUntilDone([&] { return setupOpeningStep(setup); }), 105);
    EXPECT_EQ(setup, (Box{9, 7, 235, 308}));
    EXPECT_EQ(ticksUntilDone([&] { return setupClosingStep(setup, Anchor.height); }), 105);
    EXPECT_EQ(setup, (Box{244, 7, 0, 13}));
}

// A panel stopped anywhere on its way out closes fully from there.
TEST(SlideSteps, ClosingFromAnyPointOfTheOpeningEndsCollapsed) {
    // Steps of 4 from 1 stop in each of the three phases and also on 93, the fully open panel.
    for (int stop = 1; stop <= 93; stop += 4) {
        AboutShape about{collapsedAt(Anchor), 0, 0};
        for (int tick = 0; tick < stop; ++tick)
            aboutOpeningStep(about);
        // The count differs with each stop and is not checked, but a slide that never ends still
        // fails in the helper.
        ticksUntilDone([&] { return aboutClosingStep(about, Anchor.height); });
        EXPECT_EQ(about, (AboutShape{{244, 7, 0, 13}, 0, 0})) << "stopped after " << stop;
    }
    for (int stop = 1; stop <= 105; stop += 4) {
        Box setup = collapsedAt(Anchor);
        for (int tick = 0; tick < stop; ++tick)
            setupOpeningStep(setup);
        ticksUntilDone([&] { return setupClosingStep(setup, Anchor.height); });
        EXPECT_EQ(setup, (Box{244, 7, 0, 13})) << "stopped after " << stop;
    }
}

TEST(SlideSteps, TipSlidesOnTicks1To49AndStopsOn50) {
    Box tip{TipRestLeft, 6, TipRestWidth, 13};
    for (int tick = 1; tick <= 49; ++tick) {
        EXPECT_FALSE(tipInStep(tip)) << tick;
        EXPECT_EQ(tip.left + tip.width, 249) << "the right edge stays, tick " << tick;
    }
    EXPECT_EQ(tip, (Box{2, 6, 247, 13}));
    // Unlike the panels, the tip reports its end one tick after its last move: 49 ticks of 5
    // pixels take the left edge from 247 to 2, and the 50th changes nothing.
    EXPECT_TRUE(tipInStep(tip));
    EXPECT_EQ(tip, (Box{2, 6, 247, 13}));
    for (int tick = 1; tick <= 49; ++tick)
        EXPECT_FALSE(tipOutStep(tip)) << tick;
    EXPECT_TRUE(tipOutStep(tip));
    EXPECT_EQ(tip, (Box{247, 6, 2, 13}));
}

} // namespace
} // namespace dravik::slide
