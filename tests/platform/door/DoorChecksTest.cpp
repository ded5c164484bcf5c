// dravik-door against a stand-in UDisks2 on a private system bus: nothing that is not an
// optical drive with a tray is ever unmounted or sent a tray request, and a drive is
// unmounted as the very device that was checked, whatever the path that named it.
#include "tests/platform/door/StandInUDisks.h"
#include "tests/support/PrivateMounts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <linux/cdrom.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dravik::test {
namespace {

// The exit code stays -1 for a helper that timed out or crashed, so a test that only wants "not
// zero" would take either for a refusal; the tests therefore look at the output as well.
struct DoorRun {
    int exitCode = -1;
    std::string output;
};

// A loop device over a small ext2 image of its own, detached at the end.
class LoopDevice {
public:
    bool attach(const QString &image) {
        QProcess make;
        // The image path goes in as $0 rather than inside the script text, so the shell never
        // parses it. -F makes mkfs accept a plain file instead of a block device.
        make.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("truncate -s 4M \"$0\" && mkfs.ext2 -q -F \"$0\""), image});
        if (!make.waitForFinished(20000) || make.exitCode() != 0)
            return false;
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"),
                      {QStringLiteral("--find"), QStringLiteral("--show"), image});
        if (!losetup.waitForFinished(20000) || losetup.exitCode() != 0)
            return false;
        // Kept before the stat below, so the destructor detaches the device even when attach()
        // fails from here on.
        node_ = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        struct stat st {};
        if (node_.isEmpty() || ::stat(node_.toLocal8Bit().constData(), &st) != 0)
            return false;
        // st_rdev is the device the node stands for; st_dev would be the file system that holds
        // the node.
        number_ = st.st_rdev;
        return true;
    }
    ~LoopDevice() {
        if (!node_.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), node_});
    }
    QString node() const { return node_; }
    dev_t number() const { return number_; }
    // Decimal "major:minor", such as 7:3, the form the preloaded ioctl reads from its environment
    // and writes after "eject" or "close" in the log.
    QString numberText() const {
        return QStringLiteral("%1:%2").arg(major(number_)).arg(minor(number_));
    }
    QString kernelName() const { return QFileInfo(node_).fileName(); }

private:
    QString node_;
    dev_t number_ = 0;
};

class DoorChecks : public ::testing::Test {
protected:
    // A fatal failure or a skip here keeps the test body from running, so the tests can rely on
    // the bus, the folder and the loop device being there.
    void SetUp() override {
        if (!privateMountsAvailable)
            GTEST_SKIP() << "needs root and a private mount namespace for its loop mounts";
        ASSERT_TRUE(udisks_.start(staleUDisks())) << udisks_.why().toStdString();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(loop_.attach(dir_.filePath(QStringLiteral("disk.img"))))
            << "no loop device for the test";
    }

    // Read by SetUp(), when the fixture is fully built, so an override in a derived fixture takes
    // effect.
    virtual bool staleUDisks() const { return false; }

    // Runs dravik-door VERB DEVICE on the stand-in's bus; with the loop device answering as
    // an optical drive of `capability` when that is not negative.
    DoorRun door(const char *verb, const QString &device, int capability = -1) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), udisks_.address());
        // Puts the test's ioctl in front of the C library's, in the helper's process alone.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DRAVIK_OPTICAL_IOCTL));
        env.insert(QStringLiteral("DRAVIK_TEST_OPTICAL_LOG"), udisks_.logPath());
        // Zero counts as a capability: a drive that can move its tray neither way. With a negative
        // value neither variable is set here, the loop device stays an ordinary disk to the
        // helper, and tray requests are still logged.
        if (capability >= 0) {
            env.insert(QStringLiteral("DRAVIK_TEST_OPTICAL_DEVICE"), loop_.numberText());
            env.insert(QStringLiteral("DRAVIK_TEST_OPTICAL_CAPABILITY"),
                       QString::number(capability));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        // Errors and ordinary output end up in one string, so the tests need not know which stream
        // a message went to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(DRAVIK_DOOR_PATH), {QString::fromLatin1(verb), device});
        DoorRun run;
        if (!p.waitForFinished(20000)) {
            p.kill();
            // Collects the killed process before p is destroyed; exitCode keeps its -1.
            p.waitForFinished();
            run.output = "the helper did not end";
            return run;
        }
        // The exit code means nothing after a crash, so a crash is reported as -1.
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.output = p.readAll().trimmed().toStdString();
        return run;
    }

    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        for (const QString &l : udisks_.log())
            lines.push_back(l.toStdString());
        return lines;
    }
    // Ends at the object path; the caller appends the call's arguments, such as " {}" for empty
    // options.
    std::string unmountOf(const QString &kernelName) const {
        return "Unmount org.freedesktop.UDisks2.Filesystem "
               "/org/freedesktop/UDisks2/block_devices/" +
               kernelName.toStdString();
    }

    // Members are destroyed in reverse: the loop device is detached before the folder with its
    // image is removed, and the bus goes last.
    StandInUDisks udisks_;
    QTemporaryDir dir_;
    LoopDevice loop_;
};

TEST_F(DoorChecks, NothingButAnOpticalDriveIsAskedAnything) {
    const QString plainFile = dir_.filePath(QStringLiteral("sr0"));
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fifo = dir_.filePath(QStringLiteral("sr1"));
    // Opening a FIFO for reading blocks while nobody writes to it. A helper that got stuck so
    // would hit the time limit in door() and fail the check on its message.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString mountPoint = dir_.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // A node of its own named as an optical drive, for what is a disk.
    const QString disguised = dir_.filePath(QStringLiteral("cdrom"));
    // It carries the loop device's number, so only the name suggests a drive, and a helper that
    // went by names would be caught.
    ASSERT_EQ(::mknod(disguised.toLocal8Bit().constData(), S_IFBLK | 0600, loop_.number()), 0);

    // Empties the log before each run so that every verb is judged alone, and passes no
    // capability, so nothing answers as a drive.
    const auto check = [&](const QString &device, const char *state) {
        for (const char *verb : {"open", "close"}) {
            udisks_.clear();
            const DoorRun run = door(verb, device);
            EXPECT_NE(run.exitCode, 0) << verb << " " << state << ": " << run.output;
            EXPECT_NE(run.output.find("is not an optical drive"), std::string::npos)
                << verb << " " << state << ": " << run.output;
            EXPECT_EQ(log(), std::vector<std::string>{})
                << verb << " " << state << ": no call to UDisks2 and no tray request";
        }
    };
    check(QStringLiteral("/dev/null"), "/dev/null");
    check(plainFile, "a plain file");
    check(fifo, "a FIFO");
    // Mounted for the next two checks, so that a helper that unmounted first and checked later
    // would have something to unmount.
    ASSERT_EQ(::mount(loop_.node().toLocal8Bit().constData(), mountPoint.toLocal8Bit().constData(),
                      "ext2", 0, nullptr),
              0);
    check(loop_.node(), "the loop device, mounted");
    check(disguised, "the loop device named cdrom, mounted");
    // Unmounting succeeds only if the helper left the mount in place, so this is a check as well
    // as the clean-up that lets the loop device be detached.
    EXPECT_EQ(::umount2(mountPoint.toLocal8Bit().constData(), 0), 0) << "still mounted";
    check(loop_.node(), "the loop device, unmounted");
}

TEST_F(DoorChecks, AnOpticalDriveIsUnmountedAsTheDeviceThatWasChecked) {
    // /dev/cdrom and the like: a link to the kernel's node; and a node of its own whose name
    // is another drive's.
    const QString link = dir_.filePath(QStringLiteral("cdrom"));
    ASSERT_TRUE(QFile::link(loop_.node(), link));
    const QString ownNode = dir_.filePath(QStringLiteral("sr0"));
    ASSERT_EQ(::mknod(ownNode.toLocal8Bit().constData(), S_IFBLK | 0600, loop_.number()), 0);

    // The full log in order: the device number is compared first, then the mount points are read,
    // then the unmount, and the tray last. For a loop device loop3 numbered 7:3, the object ends
    // in /loop3 and the last line is "eject 7:3".
    const std::vector<std::string> openedAfterUnmount = {
        "Get org.freedesktop.DBus.Properties /org/freedesktop/UDisks2/block_devices/" +
            loop_.kernelName().toStdString() + " org.freedesktop.UDisks2.Block DeviceNumber",
        "Get org.freedesktop.DBus.Properties /org/freedesktop/UDisks2/block_devices/" +
            loop_.kernelName().toStdString() + " org.freedesktop.UDisks2.Filesystem MountPoints",
        unmountOf(loop_.kernelName()) + " {}",
        "eject " + loop_.numberText().toStdString(),
    };
    // All three paths must give the same log. The node called sr0 shows that the object comes from
    // the device number: a helper using the file name would ask about block_devices/sr0.
    for (const QString &device : {loop_.node(), link, ownNode}) {
        udisks_.clear();
        DoorRun run = door("open", device, CDC_OPEN_TRAY | CDC_CLOSE_TRAY);
        EXPECT_EQ(run.exitCode, 0) << device.toStdString() << ": " << run.output;
        EXPECT_EQ(log(), openedAfterUnmount) << device.toStdString();

        // Closing unmounts nothing.
        udisks_.clear();
        run = door("close", device, CDC_OPEN_TRAY | CDC_CLOSE_TRAY);
        EXPECT_EQ(run.exitCode, 0) << device.toStdString() << ": " << run.output;
        EXPECT_EQ(log(), std::vector<std::string>{"close " + loop_.numberText().toStdString()})
            << device.toStdString();
    }
}

// UDisks2 knows another device by the kernel name of the one opened.
class DoorChecksOnStaleUDisks : public DoorChecks {
    // Makes SetUp() start the service with wrong device numbers, so the number check fails for a
    // device whose name matches.
    bool staleUDisks() const override { return true; }
};

TEST_F(DoorChecksOnStaleUDisks, ADeviceUDisksKnowsAsAnotherIsNotUnmounted) {
    const DoorRun run = door("open", loop_.node(), CDC_OPEN_TRAY | CDC_CLOSE_TRAY);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("UDisks2 knows another device as " + loop_.kernelName().toStdString()),
        std::string::npos)
        << run.output;
    // The log goes from the device number straight to the eject: mount points are not read and
    // nothing is unmounted. The mismatch is reported in the output but does not fail the run.
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Get org.freedesktop.DBus.Properties "
                         "/org/freedesktop/UDisks2/block_devices/" +
                             loop_.kernelName().toStdString() +
                             " org.freedesktop.UDisks2.Block DeviceNumber",
                         "eject " + loop_.numberText().toStdString(),
                     }))
        << "asked, left alone, and the tray still told to open";
}

// Each case lacks the flag its verb needs: a drive that can only close is told to open, the
// reverse, and one that can do neither. The capability has to be checked before any unmount, or a
// refused "open" would still leave the disc unmounted.
TEST_F(DoorChecks, ADriveWithoutATrayToMoveIsAskedNothing) {
    const struct {
        const char *verb;
        int capability;
    } cases[] = {
        {"open", CDC_CLOSE_TRAY},
        {"close", CDC_OPEN_TRAY},
        {"open", 0},
        {"close", 0},
    };
    for (const auto &c : cases) {
        udisks_.clear();
        const DoorRun run = door(c.verb, loop_.node(), c.capability);
        EXPECT_NE(run.exitCode, 0) << c.verb << " " << c.capability << ": " << run.output;
        EXPECT_NE(run.output.find(std::string("cannot ") + c.verb + " its tray"), std::string::npos)
            << run.output;
        // An empty log also rules out the harmless property reads, so the refusal comes before
        // UDisks2 is contacted.
        EXPECT_EQ(log(), std::vector<std::string>{}) << c.verb << " " << c.capability;
    }
}

} // namespace
} // namespace dravik::test
