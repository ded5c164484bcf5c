// The refresh that a change of the drives runs: at once, at most one per quiet time during a
// burst (and one after it for what came meanwhile), never while the strip is off the desktop,
// never nested inside itself.
#include "strip/DriveWatch.h"
#include "tests/support/ChangingVolumes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace dravik;
using namespace dravik::testing;

namespace {

class DriveWatchTest : public ::testing::Test {
protected:
    ChangingVolumes volumes;
    bool onDesktop = true;
    std::vector<qint64> refreshes; // when each ran, ms on `clock`
    QElapsedTimer clock;
    std::function<void()> duringRefresh;
    DriveWatch watch{volumes, [this] { return onDesktop; },
                     [this] {
                         refreshes.push_back(clock.elapsed());
                         if (duringRefresh)
                             duringRefresh();
                     }};

    void SetUp() override { clock.start(); }

    // Lets the event loop run for ms without sleeping past its events.
    static void runEvents(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A few rounds of whatever is ready now, with no waiting: what "at once" means.
    static void runReadyEvents() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(DriveWatchTest, AChangeRefreshesAtOnceAndOnlyOnce) {
    ASSERT_TRUE(watch.watching());
    volumes.change();
    runReadyEvents();
    EXPECT_EQ(refreshes.size(), 1u) << "the change did not refresh at once";
    runEvents(300);
    EXPECT_EQ(refreshes.size(), 1u) << "one change, one refresh";
    EXPECT_LE(volumes.taken, 2) << "the change handle kept firing after it was taken in";

    volumes.change(); // long after the first: at once again
    runReadyEvents();
    EXPECT_EQ(refreshes.size(), 2u);
}

TEST_F(DriveWatchTest, ABurstRefreshesAtMostOncePerQuietTimeAndLastAfterItsLastChange) {
    const qint64 quiet = DriveWatch::kQuietTime.count();
    qint64 lastChange = 0;
    QElapsedTimer burst;
    burst.start();
    while (burst.elapsed() < 5 * quiet) {
        volumes.change();
        lastChange = clock.elapsed();
        runEvents(10);
    }
    const qint64 burstTime = burst.elapsed();
    runEvents(int(3 * quiet));
    ASSERT_FALSE(refreshes.empty());
    EXPECT_LT(refreshes.front(), quiet) << "the first change of the burst waited";
    EXPECT_LE(qint64(refreshes.size()), burstTime / quiet + 2)
        << "more than one refresh per quiet time";
    EXPECT_GE(refreshes.size(), 4u) << "a long burst must not hold the refreshes back";
    EXPECT_GE(refreshes.back(), lastChange) << "the last change of the burst was never shown";
    for (size_t i = 1; i < refreshes.size(); ++i)
        EXPECT_GE(refreshes[i] - refreshes[i - 1], quiet - 1) << "refreshes " << i - 1 << ", " << i;
}

TEST_F(DriveWatchTest, OffTheDesktopAChangeIsTakenInButRefreshesNothing) {
    onDesktop = false;
    volumes.change();
    runEvents(300);
    EXPECT_TRUE(refreshes.empty());
    EXPECT_GE(volumes.taken, 1) << "the change was never taken in";
    EXPECT_LE(volumes.taken, 2) << "the change handle kept firing";
    // Showing the window runs its own refresh; the watch adds none later.
    onDesktop = true;
    runEvents(300);
    EXPECT_TRUE(refreshes.empty());
    // Hidden during the quiet time after a refresh: what came meanwhile waits too.
    volumes.change();
    runReadyEvents();
    ASSERT_EQ(refreshes.size(), 1u);
    volumes.change();
    runReadyEvents();
    onDesktop = false;
    runEvents(300);
    EXPECT_EQ(refreshes.size(), 1u);
}

TEST_F(DriveWatchTest, WhatTheLayerFindsUnchangedRefreshesNothing) {
    volumes.nothingChanged = true; // a notice of some other device
    volumes.change();
    runEvents(200);
    EXPECT_TRUE(refreshes.empty());
    EXPECT_GE(volumes.taken, 1);
}

// The refresh lets events run (the layout pass does): a change told then waits for it.
TEST_F(DriveWatchTest, AChangeDuringTheRefreshRunsNoRefreshInsideIt) {
    int depth = 0, deepest = 0;
    duringRefresh = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (refreshes.size() == 1) {
            volumes.change();
            runEvents(20);
        }
        --depth;
    };
    volumes.change();
    runEvents(300);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(refreshes.size(), 2u) << "the change told during the refresh was dropped";
}

TEST(DriveWatchWithoutHandle, WatchesNothing) {
    FakeVolumes volumes; // cannot tell of changes
    int refreshes = 0;
    DriveWatch watch(
        volumes, [] { return true; }, [&] { ++refreshes; });
    EXPECT_FALSE(watch.watching());
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 0);
}

} // namespace
