/*
 * Runs the hanging FUSE server as a child process and mounts it inside a temporary folder. A flag
 * file next to the mount point controls it: while the file exists, calls on the served file block.
 * mount() creates the flag and waits for the mount to appear, release() deletes the flag, and the
 * destructor releases before it unmounts and stops the server.
 */
#include "tests/platform/door/HangingDoor.h"

#include "tests/support/PrivateMounts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>

namespace dravik::test {

namespace {
bool isMountPoint(const QString &path) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The spaces on both sides match a whole field, so /tmp/x/mnt is not found in /tmp/x/mnt2.
    return QString::fromUtf8(table.readAll()).contains(QLatin1Char(' ') + path + QLatin1Char(' '));
}
} // namespace

bool HangingDoor::mount(const QString &hangFs) {
    if (!privateMountsAvailable) {
        why_ = QStringLiteral("no private mount namespace (needs root)");
        return false;
    }
    if (hangFs.isEmpty() || !QFile::exists(hangFs)) {
        why_ = QStringLiteral("the hanging file system was not built (no libfuse3)");
        return false;
    }
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        why_ = QStringLiteral("no /dev/fuse");
        return false;
    }
    QDir(dir_.path()).mkpath(QStringLiteral("mnt"));
    // Created before the server starts, so the file hangs from the first call.
    QFile flag(dir_.filePath(QStringLiteral("hang")));
    flag.open(QIODevice::WriteOnly);
    flag.close();
    const QString mountPoint = dir_.filePath(QStringLiteral("mnt"));
    fs_.start(hangFs, {flag.fileName(), mountPoint, QStringLiteral("-f")});
    QElapsedTimer waited;
    waited.start();
    while (!isMountPoint(mountPoint) && waited.elapsed() < 10000)
        QThread::msleep(20);
    mounted_ = isMountPoint(mountPoint);
    if (!mounted_)
        why_ = QStringLiteral("the hanging file system did not mount: ") +
               QString::fromLocal8Bit(fs_.readAllStandardError());
    return mounted_;
}

void HangingDoor::release() { QFile::remove(dir_.filePath(QStringLiteral("hang"))); }

HangingDoor::~HangingDoor() {
    // Lets stuck calls return first, so the server can end.
    release();
    if (mounted_)
        ::umount2(dir_.filePath(QStringLiteral("mnt")).toLocal8Bit().constData(), MNT_DETACH);
    fs_.terminate();
    fs_.waitForFinished(3000);
}

} // namespace dravik::test
