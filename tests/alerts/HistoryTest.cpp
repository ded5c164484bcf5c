// The free-space history on real files: across a restart, a kill during a write, a damaged
// file, a full disk, and the folder's 4 MB.
#include "alerts/FreeSpaceHistory.h"
#include "alerts/HistoryFolder.h"
#include "tests/support/PrivateMounts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik::alerts {
namespace {

constexpr std::int64_t kStart = 1'800'000'000;

Sample at(std::int64_t i, std::uint64_t total = 1'000'000) {
    return {kStart + i * 600, std::uint64_t(1000 + i), total};
}

std::uint64_t folderBytes(const std::string &folder) {
    std::uint64_t total = 0;
    DIR *dir = ::opendir(folder.c_str());
    while (const dirent *e = dir ? ::readdir(dir) : nullptr) {
        struct stat st {};
        if (::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += std::uint64_t(st.st_size);
    }
    if (dir)
        ::closedir(dir);
    return total;
}

class History : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder() const { return dir.path().toStdString() + "/state/dravik"; }
};

TEST_F(History, KeptAcrossARestartPerDrive) {
    {
        FreeSpaceHistory h(folder());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(h.append("uuid:one", at(i)));
        ASSERT_TRUE(h.append("ram:/mnt/two", at(0, 64)));
    }
    FreeSpaceHistory again(folder());
    ASSERT_EQ(again.samples("uuid:one").size(), 5u);
    EXPECT_EQ(again.samples("uuid:one")[4], at(4));
    ASSERT_EQ(again.samples("ram:/mnt/two").size(), 1u);
    EXPECT_TRUE(again.samples("uuid:three").empty());
    // A drive replaced by another under the same letter has a history of its own, and the
    // first one's is still there when it comes back.
    ASSERT_TRUE(again.append("uuid:three", at(10)));
    FreeSpaceHistory third(folder());
    EXPECT_EQ(third.samples("uuid:three").size(), 1u);
    EXPECT_EQ(third.samples("uuid:one").size(), 5u);
    EXPECT_TRUE(third.takeProblems().empty());
    const QFileInfo file(QString::fromStdString(third.fileOf("uuid:one")));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(History, InTheXdgStateFolder) {
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    EXPECT_EQ(defaultHistoryFolder(), dir.path().toStdString() + "/dravik");
    qunsetenv("XDG_STATE_HOME");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(defaultHistoryFolder(), "/home/someone/.local/state/dravik");
}

// A record cut short (the program killed in the middle of its write) is dropped, and the
// next sample goes where it began.
TEST_F(History, ARecordCutShortIsDropped) {
    std::string path;
    {
        FreeSpaceHistory h(folder());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(h.append("uuid:one", at(i)));
        path = h.fileOf("uuid:one");
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 11);
    f.close();
    FreeSpaceHistory h(folder());
    EXPECT_EQ(h.samples("uuid:one").size(), 3u);
    ASSERT_TRUE(h.append("uuid:one", at(3)));
    FreeSpaceHistory again(folder());
    ASSERT_EQ(again.samples("uuid:one").size(), 4u);
    EXPECT_EQ(again.samples("uuid:one")[3], at(3));
    EXPECT_TRUE(h.takeProblems().empty());
    EXPECT_TRUE(again.takeProblems().empty());
}

// A writer killed with SIGKILL at some moment of its writing loses at most the sample it
// was writing.
TEST_F(History, KillDuringAWriteLosesAtMostTheLastSample) {
    for (const int killAfter : {1, 37, 400}) {
        const std::string identity = "uuid:killed-" + std::to_string(killAfter);
        QProcess writer;
        writer.start(QStringLiteral(DRAVIK_HISTORY_WRITER),
                     {QString::fromStdString(folder()), QString::fromStdString(identity)});
        ASSERT_TRUE(writer.waitForStarted());
        long long told = 0;
        while (told < killAfter) {
            ASSERT_TRUE(writer.canReadLine() || writer.waitForReadyRead(10000));
            while (writer.canReadLine())
                told = writer.readLine().trimmed().toLongLong();
        }
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished());
        while (writer.canReadLine() || !writer.atEnd()) // counts it told before it died
            if (const QByteArray line = writer.readLine().trimmed(); !line.isEmpty())
                told = line.toLongLong();

        FreeSpaceHistory h(folder());
        const Samples &samples = h.samples(identity);
        // Each sample it told of is there, and at most the one it was writing beyond them.
        ASSERT_GE(static_cast<long long>(samples.size()), told) << killAfter;
        ASSERT_LE(static_cast<long long>(samples.size()), told + 1) << killAfter;
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(samples[i].freeBytes, i) << killAfter;
        EXPECT_TRUE(h.takeProblems().empty());
        ASSERT_TRUE(h.append(identity, {kStart + 999999, 7, 1'000'000}));
        EXPECT_EQ(FreeSpaceHistory(folder()).samples(identity).size(), samples.size());
    }
}

TEST_F(History, ADamagedFileIsSetAsideWithOneMessage) {
    std::string path;
    {
        FreeSpaceHistory h(folder());
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(h.append("uuid:one", at(i)));
        path = h.fileOf("uuid:one");
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(f.size() - 3 * 32 + 5)); // inside the second record, not the last
    f.write("garbage");
    f.close();

    FreeSpaceHistory h(folder());
    EXPECT_TRUE(h.samples("uuid:one").empty());
    const std::vector<std::string> problems = h.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("set aside"), std::string::npos) << problems[0];
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    const QStringList aside = QDir(QString::fromStdString(folder()))
                                  .entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 1);
    // A history starts afresh beside it, without a second message.
    ASSERT_TRUE(h.append("uuid:one", at(9)));
    EXPECT_TRUE(h.takeProblems().empty());
    EXPECT_EQ(FreeSpaceHistory(folder()).samples("uuid:one").size(), 1u);

    // A header that names another drive is no history of this one.
    QFile other(QString::fromStdString(h.fileOf("uuid:two")));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path), other.fileName()));
    FreeSpaceHistory third(folder());
    EXPECT_TRUE(third.samples("uuid:two").empty());
    EXPECT_EQ(third.takeProblems().size(), 1u);
}

TEST_F(History, NeverMoreThanFourMegabytes) {
    FreeSpaceHistory h(folder());
    // 40 drives of 30 days each would be 5.5 MB.
    for (int drive = 0; drive < 40; ++drive) {
        const std::string identity = "uuid:drive-" + std::to_string(drive);
        for (int i = 0; i < 30 * 144; ++i)
            h.append(identity, at(drive * 30 * 144 + i));
        ASSERT_LE(folderBytes(folder()), FreeSpaceHistory::kMostBytes) << drive;
    }
    // The drive written last keeps all of its samples; those written longest ago went.
    FreeSpaceHistory again(folder());
    EXPECT_EQ(again.samples("uuid:drive-39").size(), 30u * 144);
    EXPECT_TRUE(again.samples("uuid:drive-0").empty());
}

TEST_F(History, SamplesOlderThanThirtyDaysGo) {
    FreeSpaceHistory h(folder());
    for (int i = 0; i < 40 * 144; ++i) // 40 days
        ASSERT_TRUE(h.append("uuid:one", at(i)));
    FreeSpaceHistory again(folder());
    const Samples &samples = again.samples("uuid:one");
    ASSERT_FALSE(samples.empty());
    EXPECT_GE(samples.front().time, samples.back().time - 31 * kDay);
    EXPECT_EQ(samples.back(), at(40 * 144 - 1));
}

// A full file system where the history lives: the sample is lost, said once, nothing half
// written stays, and writing goes on once there is room again.
TEST_F(History, AFullDisk) {
    if (!test::privateMountsAvailable)
        GTEST_SKIP() << "needs root for a private mount namespace";
    const std::string mountPoint = dir.path().toStdString() + "/tiny";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
    ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k"), 0)
        << std::strerror(errno);
    const std::string stateFolder = mountPoint + "/dravik";
    FreeSpaceHistory h(stateFolder);
    ASSERT_TRUE(h.append("uuid:one", at(0)));
    // Fill what is left.
    {
        QFile filler(QString::fromStdString(mountPoint + "/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    int failures = 0;
    for (int i = 1; i < 300; ++i)
        failures += h.append("uuid:one", at(i)) ? 0 : 1;
    EXPECT_GT(failures, 0);
    EXPECT_EQ(h.takeProblems().size(), 1u);
    {
        FreeSpaceHistory reread(stateFolder);
        const Samples &kept = reread.samples("uuid:one");
        ASSERT_GE(kept.size(), 1u);
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i], at(std::int64_t(i)));
        EXPECT_TRUE(reread.takeProblems().empty());
    }
    ASSERT_TRUE(QFile::remove(QString::fromStdString(mountPoint + "/filler")));
    EXPECT_TRUE(h.append("uuid:one", at(1000)));
    EXPECT_EQ(FreeSpaceHistory(stateFolder).samples("uuid:one").back(), at(1000));
    ::umount2(mountPoint.c_str(), MNT_DETACH);
}

} // namespace
} // namespace dravik::alerts
