// The real door stand-in: dravik-door on device nodes that are not optical drives, a helper
// that cannot start, and a drive that never answers.
#include "platform/door/HelperDoor.h"
#include "platform/door/helper/UDisksUnmount.h"
#include "tests/platform/door/HangingDoor.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <signal.h>

namespace dravik::test {
namespace {

using Move = OpticalDoor::Move;

struct Ended {
    QString device;
    Move how;
    bool ok;
    QString message;
};

// Waits for the next finished signal of door.
std::optional<Ended> nextEnd(HelperDoor &door, int ms = 10000) {
    QSignalSpy spy(&door, &HelperDoor::finished);
    if (!spy.wait(ms))
        return std::nullopt;
    const QList<QVariant> a = spy.takeFirst();
    return Ended{a[0].toString(), a[1].value<Move>(), a[2].toBool(), a[3].toString()};
}

TEST(HelperDoor, RefusesDevicesThatAreNotOpticalDrives) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plainFile = dir.filePath("sr0");
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct {
        QString device;
        const char *because;
    } cases[] = {
        {QStringLiteral("/dev/null"), "is not an optical drive"},
        {plainFile, "is not an optical drive"},
        {dir.filePath("missing"), "cannot open"},
        // Looks like an option, but goes as the device: still just a path that is not there.
        {QStringLiteral("--help"), "cannot open"},
    };
    HelperDoor door(QStringLiteral(DRAVIK_DOOR_PATH));
    for (const auto &c : cases) {
        for (Move how : {Move::Open, Move::Close}) {
            ASSERT_TRUE(door.move(c.device, how)) << c.device.toStdString();
            const auto end = nextEnd(door);
            ASSERT_TRUE(end) << c.device.toStdString() << ": the helper did not end";
            EXPECT_EQ(end->device, c.device);
            EXPECT_EQ(end->how, how);
            EXPECT_FALSE(end->ok) << c.device.toStdString();
            EXPECT_TRUE(end->message.contains(QString::fromLatin1(c.because)))
                << c.device.toStdString() << ": " << end->message.toStdString();
            EXPECT_FALSE(door.isMoving(c.device));
        }
    }
}

TEST(HelperDoor, AHelperThatCannotStartStartsNothing) {
    HelperDoor door(QStringLiteral("/nonexistent/dravik-door"));
    EXPECT_FALSE(door.move(QStringLiteral("/dev/null"), Move::Open));
    EXPECT_FALSE(door.isMoving(QStringLiteral("/dev/null")));
    EXPECT_FALSE(door.move(QString(), Move::Open)) << "no device, no move";
}

TEST(HelperDoor, ADriveThatNeverAnswersHoldsUpNeitherTheLoopNorTheEnd) {
    HangingDoor drive;
    if (!drive.mount(QStringLiteral(DRAVIK_DOOR_HANGFS)))
        GTEST_SKIP() << drive.why().toStdString();
    auto door = std::make_unique<HelperDoor>(QStringLiteral(DRAVIK_DOOR_PATH));
    ASSERT_TRUE(door->move(drive.device(), Move::Open));
    const qint64 helper = door->helperPid(drive.device());
    ASSERT_GT(helper, 0);

    // The event loop goes on meanwhile.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QSignalSpy ended(door.get(), &HelperDoor::finished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 10000));
    EXPECT_TRUE(ended.isEmpty());
    EXPECT_TRUE(door->isMoving(drive.device()));
    // The same drive is not asked again while it has not answered; another one is.
    EXPECT_FALSE(door->move(drive.device(), Move::Close));
    EXPECT_TRUE(door->move(QStringLiteral("/dev/null"), Move::Open));

    // The drive answers: the move ends (it is no optical drive), and the next one is taken.
    drive.release();
    for (int i = 0; i < 2 && ended.size() < 2; ++i)
        ended.wait(10000);
    ASSERT_EQ(ended.size(), 2);
    EXPECT_FALSE(door->isMoving(drive.device()));
    EXPECT_TRUE(door->move(drive.device(), Move::Open));
    EXPECT_TRUE(ended.wait(10000));
}

TEST(HelperDoor, LetsGoOfAStuckHelperWithoutWaiting) {
    HangingDoor drive;
    if (!drive.mount(QStringLiteral(DRAVIK_DOOR_HANGFS)))
        GTEST_SKIP() << drive.why().toStdString();
    auto door = std::make_unique<HelperDoor>(QStringLiteral(DRAVIK_DOOR_PATH));
    ASSERT_TRUE(door->move(drive.device(), Move::Open));
    const auto helper = static_cast<pid_t>(door->helperPid(drive.device()));
    QTest::qWait(200);
    door.reset(); // would hang here if it waited for the helper
    EXPECT_EQ(::kill(helper, 0), 0) << "the helper is still stuck in the drive";
    drive.release();
}

TEST(UDisksObject, KernelNamesAreEscapedAsUDisksDoes) {
    const struct {
        const char *name, *object;
    } cases[] = {
        {"sr0", "/org/freedesktop/UDisks2/block_devices/sr0"},
        {"nvme0n1p2", "/org/freedesktop/UDisks2/block_devices/nvme0n1p2"},
        {"dm-0", "/org/freedesktop/UDisks2/block_devices/dm_2d0"},
        {"a_b.c", "/org/freedesktop/UDisks2/block_devices/a_5fb_2ec"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(door::udisksBlockObject(QString::fromLatin1(c.name)), c.object) << c.name;
}

} // namespace
} // namespace dravik::test
