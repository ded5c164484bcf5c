// The settings through a store in trouble: a full disk that gets space back, another program
// holding the lock, something that is not a file at the store path, a file spoiled half way,
// and labels whose bytes are not UTF-8.
#include "tests/settings/SettingsFixture.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StoreLockHolder.h"

#include "platform/registry/StoreLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace dravik::test {
namespace {

using Clock = std::chrono::steady_clock;

// Not a speed figure: an operation that waited for the lock's holder would not return at all.
constexpr auto kReturnsWithin = registry::kLockDeadline + std::chrono::seconds(5);

// Another program holds the lock: neither start-up nor a save waits for it. The saves stay
// queued while the event loop goes on, the user is told once when the lock's deadline has
// passed, and everything lands once the lock is free.
TEST(StoreTrouble, AHeldLockKeepsNoSaveWaitingAndTheQueuedSavesLandWhenItIsFree) {
    StoreFile file;
    LockHolder holder(file.stdPath());
    ASSERT_TRUE(holder.holding());

    Program p;
    p.store.LoadSettings(); // the keys are missing: start-up needs one commit
    EXPECT_EQ(p.timer1.interval(), 10000);
    p.model.label(2) = QStringLiteral("Backup");
    p.panel.Panel8()->setColor(clRed);
    p.store.regist(); // a Setup action's save
    // Neither waited for the lock's deadline: that would have told the user by now.
    EXPECT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_FALSE(file.exists());

    // The event loop turns while the saves wait, until the user is told.
    int turns = 0;
    QTimer turn;
    turn.setInterval(10);
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start();
    const auto giveUp = Clock::now() + kReturnsWithin;
    while (p.dialogs.errors.isEmpty() && Clock::now() < giveUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    turn.stop();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("held by another program")))
        << p.dialogs.errors[0].toStdString();
    EXPECT_GT(turns, 1);
    EXPECT_FALSE(p.store.canSave());

    p.store.regist(); // another save joins the queue; the same cause is not told again
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    holder.release();
    EXPECT_TRUE(p.store.finishSaves());
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.store.canSave());
    EXPECT_EQ(file.getMain("Color1"), "255");
    EXPECT_EQ(file.get(layout::driveKey(2), "Label"), "Backup");
    registry::Registry reg(file.stdPath());
    EXPECT_TRUE(reg.keyExists(layout::driveKey(24)));
}

// At Exit the saves get the lock's deadline to land, the event loop running meanwhile.
TEST(StoreTrouble, FinishingTheSavesWaitsNoLongerThanTheLockAllows) {
    StoreFile file;
    Program p;
    p.store.LoadSettings();
    LockHolder holder(file.stdPath());
    ASSERT_TRUE(holder.holding());
    p.panel.Panel8()->setColor(clRed);
    p.store.regist();
    const auto start = Clock::now();
    EXPECT_FALSE(p.store.finishSaves());
    EXPECT_LT(Clock::now() - start, kReturnsWithin);
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("held by another program")));
    EXPECT_NE(file.getMain("Color1"), "255");
}

// The disk is full at start-up, so not even the keys can be made; once there is room again,
// the next save writes everything, and a label edit after it too.
TEST(StoreTrouble, AFullDiskThatGetsSpaceBackSavesAtTheNextSave) {
    if (!privateMountsAvailable)
        GTEST_SKIP() << "needs root to mount a small tmpfs in a private mount namespace";
    StoreFile file;
    const QByteArray dir = file.dir().toLocal8Bit();
    ASSERT_EQ(mount("tmpfs", dir.constData(), "tmpfs", 0, "size=64k"), 0);
    struct Unmount {
        QByteArray dir;
        ~Unmount() { umount2(dir.constData(), MNT_DETACH); }
    } unmount{dir};
    const std::string filler = dir.toStdString() + "/filler";
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("No space left on device")))
        << p.dialogs.errors[0].toStdString();
    p.panel.Panel8()->setColor(clRed);
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        p.model.label(slot) = QStringLiteral("Drive %1").arg(slot);
    p.store.regist(); // still full: tried, the same cause, not told again
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(p.store.canSave());

    ASSERT_EQ(::unlink(filler.c_str()), 0);
    p.store.regist();
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(p.store.canSave());
    EXPECT_EQ(file.getMain("Color1"), "255");
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        EXPECT_EQ(file.get(layout::driveKey(slot), "Label"), "Drive " + std::to_string(slot));
    p.store.SaveLinks(3, QStringLiteral("Media"));
    test::settleSaves();
    EXPECT_EQ(file.get(layout::driveKey(3), "Label"), "Media");
}

// A refused save writes nothing of itself: the file stays whole as it was.
TEST(StoreTrouble, ASaveTheDiskRefusesLeavesTheFileAsItWas) {
    if (!privateMountsAvailable)
        GTEST_SKIP() << "needs root to mount a small tmpfs in a private mount namespace";
    StoreFile file;
    const QByteArray dir = file.dir().toLocal8Bit();
    ASSERT_EQ(mount("tmpfs", dir.constData(), "tmpfs", 0, "size=32k"), 0);
    struct Unmount {
        QByteArray dir;
        ~Unmount() { umount2(dir.constData(), MNT_DETACH); }
    } unmount{dir};
    {
        Program first;
        first.store.LoadSettings();
        test::settleSaves();
        ASSERT_TRUE(first.dialogs.errors.isEmpty())
            << first.dialogs.errors.join('\n').toStdString();
    }
    const QByteArray before = file.bytes();
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    p.panel.Panel8()->setColor(clRed);
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        p.model.label(slot) = QString(2000, QChar(0x61 + slot % 26)); // more than 32k in all
    p.store.regist();
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(file.bytes(), before);
    EXPECT_EQ(p.model.label(24), QString(2000, QChar(0x61 + 24 % 26)));
    EXPECT_EQ(p.panel.Panel8()->color(), clRed);
    EXPECT_EQ(QDir(file.dir()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"registry.reg", "registry.reg.lock"}));
}

TEST(StoreTrouble, ADirectoryAtTheStorePathIsReportedAndLeftAlone) {
    StoreFile file;
    ASSERT_TRUE(QDir().mkdir(file.path()));
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("is a directory")))
        << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    EXPECT_EQ(p.timer1.interval(), 10000);

    p.store.regist();
    test::settleSaves();
    p.store.SaveLinks(1, QStringLiteral("System"));
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(QFileInfo(file.path()).isDir());
    EXPECT_TRUE(QDir(file.path()).isEmpty());
    EXPECT_EQ(QDir(file.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"registry.reg"});
}

// 80 lines, bad at the 40th: the settings before it are used, the rest take their defaults,
// and the message says where the file went wrong and what became of it.
TEST(StoreTrouble, AStoreBadAtLine40Of80UsesWhatCameBefore) {
    StoreFile file;
    QByteArray text = Header + MainSection;                   // lines 1 to 3
    text += "\"Color1\"=\"255\"\r\n\"TypeFormat\"=\"3\"\r\n"; // lines 4, 5
    for (int line = 6; line <= 39; ++line)
        text += "\"Other" + QByteArray::number(line) + "\"=\"x\"\r\n";
    text += "\"Color2\"=oops\r\n";       // line 40
    text += "\"UpdateTime\"=\"30\"\r\n"; // line 41
    for (int line = 42; line <= 80; ++line)
        text += "\"More" + QByteArray::number(line) + "\"=\"x\"\r\n";
    file.write(text);

    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_EQ(p.model.settings.FreeColor, clRed);
    EXPECT_EQ(p.model.settings.SizeUnit, 3);
    EXPECT_EQ(p.model.settings.UsedColor, clBlue);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    const QString notice = p.dialogs.errors[0];
    EXPECT_TRUE(notice.contains(QStringLiteral("line 40"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("the rest of it was ignored")))
        << notice.toStdString();
    const QStringList aside = setAside(file);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(notice.contains(aside[0])) << notice.toStdString();
    QFile kept(QDir(file.dir()).filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), text);

    p.store.regist();
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_EQ(file.getMain("Color1"), "255");
    EXPECT_EQ(file.getMain("Other39"), "x");
    EXPECT_EQ(file.getMain("More41"), "");
}

// Labels and link paths in another encoding than UTF-8 (a store moved from an older system):
// a full save writes back the bytes of every label the user did not change, and a label the
// user edits as UTF-8.
TEST(StoreTrouble, LabelBytesThatAreNotUtf8SurviveAFullSave) {
    StoreFile file;
    const QByteArray latin1Label = "Donn\xe9"
                                   "es \xff"; // "Données ÿ" in Latin-1
    const QByteArray latin1Path = "/srv/m\xfcsic";
    file.write(Header + driveSection('C') + "\"Label\"=\"" + latin1Label + "\"\r\n" +
               driveSection('D') + "\"Label\"=\"Old\xe9\"\r\n" + driveSection('E') +
               "\"Label\"=\"Plain\"\r\n\"Link1\"=\"" + latin1Path + "\"\r\n");
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    ASSERT_EQ(p.model.links(3).size(), 1);

    p.model.label(2) = QStringLiteral("Neu – ü"); // the user edits D
    p.store.regist();
    test::settleSaves();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_EQ(file.get(layout::driveKey(1), "Label"), latin1Label.toStdString());
    EXPECT_EQ(file.get(layout::driveKey(2), "Label"), QStringLiteral("Neu – ü").toStdString());
    EXPECT_EQ(file.get(layout::driveKey(3), "Label"), "Plain");
    EXPECT_EQ(file.get(layout::driveKey(3), "Link1"), latin1Path.toStdString());
    EXPECT_EQ(p.model.links(3)[0], latin1Path) << "held as the bytes it was read from";

    // A single label write keeps the bytes too, as long as the label is unchanged.
    p.store.SaveLinks(1, p.model.label(1));
    test::settleSaves();
    EXPECT_EQ(file.get(layout::driveKey(1), "Label"), latin1Label.toStdString());
    p.store.SaveLinks(1, QStringLiteral("Données"));
    test::settleSaves();
    EXPECT_EQ(file.get(layout::driveKey(1), "Label"), QStringLiteral("Données").toStdString());
}

} // namespace
} // namespace dravik::test
