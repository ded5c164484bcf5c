// What the notices remember of each drive outlives the program: started again with the same
// state folder, it tells nothing the user already saw or closed, and the file it keeps is
// written only when that memory changes, set aside when damaged, bounded, and forgets drives
// long gone.
#include "alerts/AlertMonitor.h"
#include "alerts/DesktopNotifications.h"
#include "alerts/FreeSpaceHistory.h"
#include "platform/shell/Launcher.h"
#include "platform/volumes/VolumeQueries.h"
#include "tests/support/PrivateMounts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>

namespace dravik::alerts {
namespace {

constexpr std::uint64_t GiB = kGiB;

class Recorder : public NoticeOutlet {
public:
    void show(const NoticeMessage &m) override { shown.push_back(m); }
    std::vector<NoticeMessage> shown;
};

class NoLauncher : public Launcher {
public:
    bool openFolder(const QByteArray &, LaunchFailed) override { return true; }
    bool openUri(const QString &) override { return false; }
};

// One run of the program: its own history, outlet and monitor on the shared state folder.
struct ProgramRun {
    ProgramRun(const std::string &folder, std::int64_t &now)
        : history(folder), monitor(history, outlet, launcher, [&now] { return now; }) {
        monitor.problem = [this](const QString &p) { problems << p; };
    }
    FreeSpaceHistory history;
    Recorder outlet;
    NoLauncher launcher;
    AlertMonitor monitor;
    QStringList problems;
};

class AcrossRestarts : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/state/dravik";
    std::int64_t now = 1'800'000'000;
    std::unique_ptr<ProgramRun> run = std::make_unique<ProgramRun>(folder, now);

    void restart() {
        run.reset();
        now += 60;
        run = std::make_unique<ProgramRun>(folder, now);
    }
    static DriveReading reading(std::uint64_t freeBytes, const char *identity = "uuid:e",
                                char letter = 'E') {
        return {letter,
                identity,
                freeBytes,
                100 * GiB,
                {volumes::DRIVE_FIXED, "ext4", false},
                QStringLiteral("Data"),
                "/media/data"};
    }
    // A reading of the drive, and how many notices about it were sent.
    std::size_t see(std::uint64_t freeBytes) {
        run->monitor.observe(reading(freeBytes));
        run->monitor.sendNotices();
        return run->outlet.shown.size();
    }
    void closeLast() {
        ASSERT_FALSE(run->outlet.shown.empty());
        run->outlet.closedByUser(*run->outlet.shown.back().about);
    }
    QStringList filesOfFolder() const {
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(AcrossRestarts, ARestartTellsNothingAlreadyTold) {
    struct RestartCase {
        const char *name;
        std::uint64_t before; // free space at the notice before the restart
        bool closed;          // the user closed that notice
        std::uint64_t after;  // free space when started again
        std::size_t expected; // notices of the second run
    };
    const std::vector<RestartCase> cases = {
        {"the same free space", 8 * GiB, false, 8 * GiB, 0},
        {"a small further drop", 8 * GiB, false, 5 * GiB, 0},
        {"free space halved since", 8 * GiB, false, 4 * GiB, 1},
        {"closed, even halved", 8 * GiB, true, 4 * GiB, 0},
        {"closed, the level above", 8 * GiB, true, 2 * GiB, 1},
        {"the level rose", 8 * GiB, false, 2 * GiB, 1},
        {"closed critical, still critical", 2 * GiB, true, GiB / 2, 0},
        {"at the edge: within the margin it keeps its level", 9 * GiB, true, 10 * GiB + GiB / 2, 0},
    };
    for (const RestartCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
        restart();
        ASSERT_EQ(see(c.before), 1u);
        if (c.closed)
            closeLast();
        restart();
        see(c.after);
        // The edge case: back under the limit after the restart is no news either.
        if (c.after > 10 * GiB)
            see(c.before);
        EXPECT_EQ(run->outlet.shown.size(), c.expected);
    }
}

TEST_F(AcrossRestarts, LeavingTheLevelIsForgottenToo) {
    ASSERT_EQ(see(8 * GiB), 1u);
    closeLast();
    EXPECT_EQ(see(30 * GiB), 1u) << "it left the level";
    restart();
    EXPECT_EQ(see(8 * GiB), 1u) << "entering it again is news after a restart";
}

TEST_F(AcrossRestarts, TheDaysForecastNoticeIsRememberedToo) {
    // A fast fill: 1 GiB every 10 minutes from 60 GiB free, full well within a day.
    std::uint64_t free = 60 * GiB;
    run->monitor.observe(reading(free));
    std::size_t soon = 0;
    for (int i = 0; i < 40 && soon == 0; ++i) {
        now += 600;
        free -= GiB;
        run->monitor.observe(reading(free));
        run->monitor.sampleNow();
        run->monitor.sendNotices();
        for (const NoticeMessage &m : run->outlet.shown)
            soon += m.about && m.about->kind == NoticeKind::SoonFull;
    }
    ASSERT_EQ(soon, 1u);
    restart();
    run->monitor.observe(reading(free));
    run->monitor.sendNotices();
    EXPECT_TRUE(run->outlet.shown.empty());
}

TEST_F(AcrossRestarts, WrittenOnlyWhenItChanges) {
    ASSERT_EQ(see(8 * GiB), 1u);
    run->monitor.sendNotices();
    const std::string path = folder + "/notices.state";
    struct stat first {};
    ASSERT_EQ(::stat(path.c_str(), &first), 0) << "kept by the time the notice is shown";
    for (int i = 0; i < 50; ++i) {
        now += 1;
        see(8 * GiB - GiB / 10);
    }
    now += 600;
    run->monitor.sampleNow();
    struct stat idle {};
    ASSERT_EQ(::stat(path.c_str(), &idle), 0);
    EXPECT_EQ(idle.st_ino, first.st_ino) << "no write for readings that change nothing";
    EXPECT_EQ(idle.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    closeLast();
    run->monitor.sendNotices();
    struct stat closed {};
    ASSERT_EQ(::stat(path.c_str(), &closed), 0);
    EXPECT_NE(closed.st_ino, first.st_ino) << "written anew (renamed over) when it changed";
    EXPECT_EQ(filesOfFolder().filter(QStringLiteral(".new")).size(), 0);
}

TEST_F(AcrossRestarts, ADamagedFileIsSetAsideWithOneMessage) {
    ASSERT_EQ(see(8 * GiB), 1u);
    restart();
    const QString path = QString::fromStdString(folder + "/notices.state");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 20);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    run.reset();
    run = std::make_unique<ProgramRun>(folder, now);
    EXPECT_EQ(see(8 * GiB), 1u) << "nothing remembered: told afresh, nothing fatal";
    see(8 * GiB);
    ASSERT_EQ(run->problems.filter(QStringLiteral("notices")).size(), 1)
        << run->problems.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(
        run->problems.filter(QStringLiteral("notices"))[0].contains(QStringLiteral("set aside")));
    EXPECT_EQ(filesOfFolder().filter(QStringLiteral("notices.state.damaged-")).size(), 1);
    restart();
    EXPECT_EQ(see(8 * GiB), 0u) << "a sound file again after the damaged one";
    EXPECT_TRUE(run->problems.isEmpty());
}

TEST_F(AcrossRestarts, DrivesGoneForThirtyDaysAreForgottenAndTheFileIsBounded) {
    // Many drives low at once, each with a long identity; then all but one are gone.
    const std::string longPart(900, 'x');
    for (int i = 0; i < 400; ++i) {
        const std::string identity = "ram:/media/" + longPart + std::to_string(i);
        run->monitor.observe(reading(8 * GiB, identity.c_str(), 'F'));
    }
    ASSERT_EQ(see(8 * GiB), 3u) << "the flood rule";
    const std::string path = folder + "/notices.state";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LE(st.st_size, 64 * 1024) << "bounded whatever the drives";
    // Drive E stays present; the others are not seen again for 31 days.
    for (int day = 0; day < 31; ++day) {
        restart();
        now += kDay;
        see(8 * GiB);
    }
    restart();
    EXPECT_EQ(see(8 * GiB), 0u) << "the drive seen every day is remembered";
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1024) << "the drives gone for 30 days are forgotten";
    run->monitor.observe(reading(8 * GiB, ("ram:/media/" + longPart + "7").c_str(), 'F'));
    run->monitor.sendNotices();
    EXPECT_EQ(run->outlet.shown.size(), 1u) << "one back after long is told afresh";
}

// The history's 4 MB counts the file, and never removes it to make room.
TEST_F(AcrossRestarts, TheHistorysBudgetLeavesItBe) {
    ASSERT_EQ(see(8 * GiB), 1u);
    QFile filler(QString::fromStdString(folder + "/old.history.damaged-1"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_TRUE(filler.resize(qint64(FreeSpaceHistory::kMostBytes)));
    filler.close();
    // Older than the filler, as files set aside go by age.
    QFile memory(QString::fromStdString(folder + "/notices.state"));
    ASSERT_TRUE(memory.open(QIODevice::ReadWrite));
    ASSERT_TRUE(memory.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                   QFileDevice::FileModificationTime));
    memory.close();
    // The next start counts the folder at its first sample and makes room.
    restart();
    EXPECT_EQ(see(8 * GiB), 0u);
    EXPECT_FALSE(QFile::exists(filler.fileName()));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/notices.state")));
    restart();
    EXPECT_EQ(see(8 * GiB), 0u);
}

// A full file system where it lives: said once, the notices go on from memory, and the file
// is written again once there is room.
TEST_F(AcrossRestarts, AFullDisk) {
    if (!test::privateMountsAvailable)
        GTEST_SKIP() << "needs root for a private mount namespace";
    const std::string mountPoint = dir.path().toStdString() + "/tiny";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
    ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k"), 0)
        << std::strerror(errno);
    folder = mountPoint + "/dravik";
    restart();
    const QString fillerPath = QString::fromStdString(mountPoint + "/filler");
    {
        QFile filler(fillerPath);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ASSERT_EQ(see(8 * GiB), 1u);
    EXPECT_EQ(see(4 * GiB), 2u);
    EXPECT_EQ(see(3 * GiB + GiB / 2), 2u) << "still known in memory";
    EXPECT_EQ(run->problems.filter(QStringLiteral("notices")).size(), 1)
        << run->problems.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::remove(fillerPath));
    closeLast();
    run->monitor.sendNotices();
    restart();
    EXPECT_EQ(see(3 * GiB + GiB / 2), 0u) << "kept once there was room";
    run.reset();
    ::umount2(mountPoint.c_str(), MNT_DETACH);
}

} // namespace
} // namespace dravik::alerts
