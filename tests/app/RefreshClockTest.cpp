// The refresh cycle where the volume layer keeps the period: Timer1's period, a new one and
// zero reach the layer at once, a hidden window reads nothing, unchanged periods wake the
// window for nothing, and a drive the layer tells of is written within that wake.
#include "app/RefreshClock.h"
#include "app/Unit1.h"
#include "platform/widgets/FrameworkLabel.h"
#include "settings/SettingsRules.h"
#include "strip/DriveStrip.h"
#include "tests/support/PeriodKeepingVolumes.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace dravik {
namespace {

using namespace std::chrono_literals;

// How often this thread has gone to sleep and been woken since it started.
long wakeUps() {
    std::ifstream in("/proc/self/task/" + std::to_string(::gettid()) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(24));
    return -1;
}

class RefreshClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        auto volumes = std::make_unique<testing::PeriodKeepingVolumes>();
        fake = volumes.get();
        for (char letter = 'C'; letter < 'C' + 10; ++letter)
            fake->drives[letter] = testing::FakeDrive{};
        form = std::make_unique<TForm1>(TForm1Services{
            std::move(volumes), std::make_unique<test::RecordingDialogs>(), nullptr, nullptr});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(300); // start-up: the refreshes of showing and of the first activation
    }
    void TearDown() override {
        form.reset();
        qunsetenv("DRAVIK_REGISTRY");
    }
    // One turn of the event loop: what "at once" means here.
    static void turn() { QCoreApplication::processEvents(); }
    // Runs the event loop for `ms` and nothing else.
    static void idleFor(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir dir;
    testing::PeriodKeepingVolumes *fake = nullptr;
    std::unique_ptr<TForm1> form;
};

TEST_F(RefreshClockTest, PeriodReachesTheLayerAtOnceAndHiddenReadsNothing) {
    ASSERT_FALSE(fake->periods.empty());
    EXPECT_EQ(fake->periods.back(), 10000ms) << "the stored period";
    QTimer &timer1 = form->timer1();

    restartTimer(timer1, 3000); // as the Setup panel's period box does
    turn();
    EXPECT_EQ(fake->periods.back(), 3000ms);
    EXPECT_TRUE(timer1.isActive()) << "Timer1 no longer holds the period in force";
    EXPECT_EQ(timer1.interval(), 3000);

    restartTimer(timer1, 0);
    turn();
    EXPECT_EQ(fake->periods.back(), 0ms);
    EXPECT_FALSE(timer1.isActive());

    restartTimer(timer1, 2000);
    turn();
    EXPECT_EQ(fake->periods.back(), 2000ms);

    form->hide();
    turn();
    EXPECT_EQ(fake->periods.back(), 0ms) << "the hidden window's drives are still read";
    const size_t scans = fake->scans.size();
    form->show();
    turn();
    EXPECT_EQ(fake->periods.back(), 2000ms);
    EXPECT_GT(fake->scans.size(), scans) << "showing again did not refresh at once";
}

TEST_F(RefreshClockTest, UnchangedPeriodsWakeTheWindowForNothingAndAToldChangeIsWritten) {
    restartTimer(form->timer1(), 100);
    idleFor(200);
    DriveStrip &strip = form->strip();
    const size_t scans = fake->scans.size();
    const int passes = strip.layoutPasses();
    const long before = wakeUps();
    idleFor(1000); // ten periods
    EXPECT_LE(wakeUps() - before, 2) << "the window woke with nothing changed";
    EXPECT_EQ(fake->scans.size(), scans) << "the window scanned on its own";
    EXPECT_EQ(strip.layoutPasses(), passes);

    auto *size = form->findChild<FrameworkLabel *>(QStringLiteral("LSize_3"));
    ASSERT_NE(size, nullptr);
    const QString shown = size->text();
    fake->tell('E', volumes::FreeSpace{3000, 4000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return size->text() != shown; }, 500))
        << "the changed drive's row was not written";
    EXPECT_EQ(fake->scans.size(), scans) << "a change asked for a scan of every drive";
    EXPECT_EQ(strip.layoutPasses(), passes) << "a new size alone needs no layout pass";

    // A drive that turns unreadable loses its row: that takes the pass.
    fake->drives['E'].info.reset();
    fake->tell('E', volumes::FreeSpace{3000, 4000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return size->text().isEmpty(); }, 500));
    EXPECT_EQ(strip.layoutPasses(), passes + 1);
    EXPECT_FALSE(size->isVisible() && form->findChild<QWidget *>("LSizeShad_3")->isVisible());
}

TEST_F(RefreshClockTest, RowOfABarClickIsToldAgainAtTheNextReading) {
    auto *bar = form->findChild<QWidget *>(QStringLiteral("Im_2"));
    ASSERT_NE(bar, nullptr);
    form->strip().Im_Click(bar);
    EXPECT_EQ(fake->toldAgain, std::vector<char>{'D'});
}

} // namespace
} // namespace dravik
