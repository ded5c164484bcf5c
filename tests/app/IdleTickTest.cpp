// The refresh timer's tick on the whole window: when no drive changed it repaints nothing and
// the window's shape is not looked at again; one drive changing repaints that row alone and
// looks again at that part of the window only. Also run on X11 by the desktop checks.
#include "app/Unit1.h"
#include "platform/system/WindowShape.h"
#include "platform/volumes/LinuxVolumes.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveStrip.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/WidgetEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <fstream>

namespace dravik {
namespace {

class IdleTick : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        auto volumes = std::make_unique<testing::FakeVolumes>();
        fake = volumes.get();
        for (char letter = 'C'; letter < 'C' + 10; ++letter)
            fake->drives[letter] = testing::FakeDrive{
                letter == 'E' ? volumes::DRIVE_CDROM : volumes::DRIVE_FIXED,
                volumes::VolumeInformation{std::string("Disk ") + letter, "ext4"},
                volumes::FreeSpace{std::uint64_t(letter) * 1'000'000ull, 500'000'000ull},
                std::nullopt};
        form = std::make_unique<TForm1>(TForm1Services{
            std::move(volumes), std::make_unique<test::RecordingDialogs>(), nullptr, nullptr});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(300); // start-up: the refreshes of showing and of the first activation
        shape = form->findChild<WindowShape *>();
        ASSERT_NE(shape, nullptr);
    }
    void TearDown() override {
        form.reset();
        qunsetenv("DRAVIK_REGISTRY");
    }

    void tick() {
        form->Timer1Timer();
        QTest::qWait(30);
    }

    QTemporaryDir dir;
    testing::FakeVolumes *fake = nullptr;
    std::unique_ptr<TForm1> form;
    WindowShape *shape = nullptr;
};

TEST_F(IdleTick, NothingChangedMeansNothingRepaintedAndNoShapeRecomputed) {
    tick(); // anything start-up left
    testing::WidgetEvents events(form.get());
    const int recomputes = shape->recomputeCount();
    const auto scans = fake->scans.size();
    for (int n = 0; n < 5; ++n)
        tick();
    EXPECT_EQ(fake->scans.size(), scans + 5) << "every tick still reads every drive";
    EXPECT_TRUE(events.seen.isEmpty()) << events.summary();
    EXPECT_EQ(shape->recomputeCount(), recomputes);
}

TEST_F(IdleTick, OneDriveChangingRepaintsItsRowAndThatPartOfTheShape) {
    tick();
    const int slot = 'H' - 'C' + 1;
    const QString suffix = QStringLiteral("_%1").arg(slot);
    for (const std::uint64_t free : {123'456'789ull, 123'456'780ull, 400'000'000ull}) {
        fake->drives['H'].space = volumes::FreeSpace{free, 500'000'000ull};
        testing::WidgetEvents events(form.get());
        const int recomputes = shape->recomputeCount();
        tick();
        EXPECT_EQ(events.paints[QStringLiteral("Form1")], 1) << free << ": " << events.summary();
        EXPECT_GE(events.paints[rowName("LSize_", slot)], 1) << free;
        for (const auto &[name, count] : events.paints)
            EXPECT_TRUE(name == QLatin1String("Form1") || name.endsWith(suffix))
                << free << ": " << name.toStdString() << " repainted";
        // Looked at again once, and not as a whole: that would paint every row into it.
        EXPECT_EQ(shape->recomputeCount(), recomputes + 1) << free;
    }
}

// A drive whose free bytes move while its shown size stays (gigabytes here) changes only its
// hints: nothing is repainted and the window's shape is not looked at again.
TEST_F(IdleTick, BytesMovingUnderTheShownSizeRepaintNothing) {
    form->model().settings.SizeUnit = 4;
    tick();
    tick();
    const int slot = 'H' - 'C' + 1;
    auto *size = form->findChild<QWidget *>(rowName("LSize_", slot));
    ASSERT_NE(size, nullptr);
    for (const std::uint64_t free : {300'000'000'000ull, 300'000'004'096ull, 300'000'008'192ull}) {
        fake->drives['H'].space = volumes::FreeSpace{free, 500'000'000'000ull};
        tick();
        testing::WidgetEvents events(form.get());
        const int recomputes = shape->recomputeCount();
        fake->drives['H'].space = volumes::FreeSpace{free + 512, 500'000'000'000ull};
        tick();
        EXPECT_TRUE(events.seen.isEmpty()) << free << ": " << events.summary();
        EXPECT_EQ(shape->recomputeCount(), recomputes) << free;
        EXPECT_NE(size->accessibleDescription().indexOf(QString::number(free + 512).right(3)), -1)
            << "the hint kept the old bytes";
    }
}

// With the real probe a healthy scan's answers come within the tick's brief wait, so the tick
// writes its rows and runs its one layout pass before it returns; answers that come later
// (a call the probe found slow, on a busy machine) get that one pass when they come.
TEST(IdleTickWithProbe, EachTickHasOneLayoutPassAndHealthyAnswersComeWithinIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
    QApplication::setQuitOnLastWindowClosed(false);
    volumes::LinuxVolumesOptions options;
    options.probePath = DRAVIK_PROBE;
    options.watchChanges = false; // only the ticks refresh, whatever else mounts meanwhile
    auto form = std::make_unique<TForm1>(TForm1Services{volumes::makeLinuxVolumes(options),
                                                        std::make_unique<test::RecordingDialogs>(),
                                                        nullptr, nullptr});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    DriveStrip &strip = form->strip();
    auto *rootSize = form->findChild<QWidget *>(QStringLiteral("LSize_1"));
    ASSERT_NE(rootSize, nullptr);
    int answeredWithinTick = 0;
    constexpr int ticks = 8;
    for (int tick = 0; tick < ticks; ++tick) {
        SCOPED_TRACE(tick);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.scan().isWaiting(); }, 3000));
        QTest::qWait(20);
        const int before = strip.layoutPasses();
        form->Timer1Timer();
        if (!strip.scan().isWaiting()) {
            ++answeredWithinTick;
            EXPECT_EQ(strip.layoutPasses(), before + 1) << "the tick ran no pass of its own";
        } else {
            EXPECT_EQ(strip.layoutPasses(), before) << "a pass over the rows as they were";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.scan().isWaiting(); }, 3000));
        QTest::qWait(20);
        // One pass; two only when the probe sent its answers in two parts.
        EXPECT_GE(strip.layoutPasses() - before, 1);
        EXPECT_LE(strip.layoutPasses() - before, 2);
        EXPECT_TRUE(rootSize->isVisible()) << "the root file system has no row";
    }
    // A tick now and then may miss the wait on a loaded machine; all of them missing it means
    // the scan no longer waits at all.
    EXPECT_GE(answeredWithinTick, 1) << "no tick had its answers within it";
    form.reset();
    qunsetenv("DRAVIK_REGISTRY");
}

// The real window, layer and probe on one tmpfs of their own (in gigabytes, at a period of
// 1 s): free bytes moving under the shown size wake the window for nothing, a hint shows the
// bytes as they are when it comes up, a change the row shows is shown within a period, and
// once a screen reader listens every change is told again.
class QuietRows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::privateMountsAvailable)
            GTEST_SKIP() << "needs a private mount namespace (root)";
        ASSERT_TRUE(dir.isValid());
        drive = dir.filePath(QStringLiteral("drive")).toStdString();
        std::filesystem::create_directories(drive);
        ASSERT_EQ(::mount("quiet", drive.c_str(), "tmpfs", 0, "size=64m"), 0);
        mounted = true;
        const std::string table = test::mountTableOf(drive);
        ASSERT_FALSE(table.empty());
        std::ofstream(dir.filePath(QStringLiteral("mountinfo")).toStdString()) << table;
        std::ofstream(dir.filePath(QStringLiteral("fstab")).toStdString());
        std::ofstream(dir.filePath(QStringLiteral("registry.reg")).toStdString(), std::ios::binary)
            << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\r\n"
               "\"UpdateTime\"=\"1\"\r\n\"TypeFormat\"=\"4\"\r\n";
        qputenv("DRAVIK_REGISTRY", dir.filePath(QStringLiteral("registry.reg")).toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        volumes::LinuxVolumesOptions options;
        options.probePath = DRAVIK_PROBE;
        options.mountTable = dir.filePath(QStringLiteral("mountinfo")).toStdString();
        options.fstab = dir.filePath(QStringLiteral("fstab")).toStdString();
        form = std::make_unique<TForm1>(TForm1Services{volumes::makeLinuxVolumes(options),
                                                       std::make_unique<test::RecordingDialogs>(),
                                                       nullptr, nullptr});
        form->strip().scan().setSeparators({QStringLiteral("."), QStringLiteral(",")});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Its one drive, under whatever letter it was given.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int n = 1; n <= DriveSlotCount && !size; ++n)
                    if (auto *s = form->findChild<FrameworkLabel *>(rowName("LSize_", n));
                        s && !s->text().isEmpty())
                        size = s;
                return size != nullptr;
            },
            3000));
        QTest::qWait(1500); // past the start-up refreshes and the probe's first reading
    }
    void TearDown() override {
        form.reset();
        if (QAccessible::isActive())
            QAccessible::setActive(false);
        if (mounted)
            ::umount2(drive.c_str(), MNT_DETACH);
        qunsetenv("DRAVIK_REGISTRY");
    }

    void write(const char *name, std::size_t bytes) {
        std::ofstream(drive + "/" + name) << std::string(bytes, 'x');
    }
    // The free bytes as a hint writes them.
    QString freeNow() const {
        struct statvfs st {};
        EXPECT_EQ(::statvfs(drive.c_str(), &st), 0);
        return QStringLiteral("Free Size: ") +
               longinttostr(std::int64_t(st.f_bavail * st.f_frsize), 1,
                            {QStringLiteral("."), QStringLiteral(",")}) +
               QStringLiteral(" b");
    }
    bool hintSaysNow() const { return size->hint().contains(freeNow()); }

    QTemporaryDir dir;
    std::string drive;
    bool mounted = false;
    std::unique_ptr<TForm1> form;
    FrameworkLabel *size = nullptr;
};

TEST_F(QuietRows, BytesMovingUnderTheShownSizeWakeNothingUntilAHintOrAChangeShowsThem) {
    ASSERT_TRUE(hintSaysNow());
    const QString shown = size->text();
    const int written = form->strip().scan().rowsWritten();
    for (const char *name : {"a", "b", "c"}) {
        write(name, 4096); // far below a hundredth of a gigabyte and a column of the bar
        QTest::qWait(1000);
    }
    EXPECT_EQ(form->strip().scan().rowsWritten(), written) << "a reading the row shows alike";
    EXPECT_EQ(size->text(), shown);
    EXPECT_FALSE(hintSaysNow()) << "no longer a check: the bytes were told anyway";

    // The hint comes up with the bytes as they are now, not as last told: the row is read
    // afresh first, and where a busy machine answers after the hint came up, the hint follows.
    const QPoint at = size->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, size->mapToGlobal(at));
    QApplication::sendEvent(size, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hintSaysNow(); }, 2000)) << size->hint().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text().indexOf(freeNow()) != -1; }, 2000))
        << QToolTip::text().toStdString();
    QToolTip::hideText();

    // What the row shows is shown within a period.
    write("big", 24 << 20);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return size->text() != shown; }, 3000));
    EXPECT_LE(since.elapsed(), 1000 + 300) << "not shown within the period";
    EXPECT_TRUE(hintSaysNow());
}

TEST_F(QuietRows, OnceAScreenReaderListensEveryChangeIsToldAgain) {
    QAccessible::setActive(true);
    const QString shown = size->text();
    write("a", 4096);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hintSaysNow(); }, 2500))
        << "the description kept old bytes";
    write("b", 4096);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hintSaysNow(); }, 2500));
    EXPECT_EQ(size->text(), shown);
}

} // namespace
} // namespace dravik
