#include "platform/system/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik {

namespace {

const char *const kLockFileName = "dravik.lock";

bool usableDirectory(const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// A directory under /tmp is only trusted when it is ours and closed to others; anyone could
// have made it first.
QString privateTmpDirectory() {
    const QString path = QStringLiteral("/tmp/dravik-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(path);
    mkdir(native.constData(), 0700);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return path;
}

// Qt judges a lock by the PID and host name written in it. A file it cannot judge (left
// empty or cut short by a copy killed while making it, or written while the machine had
// another name) never counts as stale with a stale time of 0, and every later start would
// end as "another copy". Every live holder keeps an flock on its file, so such a file that
// nobody holds, and that is not brand new (a starting copy writes it at once), is left over.
bool removeAbandonedLock(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        S_ISREG(opened.st_mode) &&
        std::time(nullptr) - opened.st_mtime >= 2
        // Still the file at that path, not one another starting copy has just put there.
        && ::lstat(native.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        removed = ::unlink(native.constData()) == 0;
    ::close(fd);
    return removed;
}

bool isRegularFileOrAbsent(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode);
}

} // namespace

QString SingleInstance::lockDirectory() {
    const QString overridden = qEnvironmentVariable("DRAVIK_RUNTIME_DIR");
    if (!overridden.isEmpty())
        return overridden;
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (usableDirectory(xdg))
        return xdg;
    const QString qtRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (usableDirectory(qtRuntime))
        return qtRuntime;
    return privateTmpDirectory();
}

SingleInstance::SingleInstance(QString directory) : directory_(std::move(directory)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const {
    return directory_.isEmpty() ? QString()
                                : QDir(directory_).filePath(QLatin1String(kLockFileName));
}

SingleInstance::Result SingleInstance::tryAcquire() {
    problem_.clear();
    if (isHeld())
        return Result::Acquired;
    if (directory_.isEmpty()) {
        problem_ = QStringLiteral("no runtime directory of this user could be used");
        return Result::Unavailable;
    }
    if (!usableDirectory(directory_)) {
        problem_ = QStringLiteral("%1 is not a writable directory").arg(directory_);
        return Result::Unavailable;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // 0: only a dead holder (or a reused PID running another program) counts as stale, and
    // such a lock is taken over at once. Qt opens the file close-on-exec, so processes we
    // start do not inherit its flock.
    lock->setStaleLockTime(0);
    if (!isRegularFileOrAbsent(lockFilePath())) {
        problem_ = QStringLiteral("%1 is in the way and not a lock file").arg(lockFilePath());
        return Result::Unavailable;
    }
    bool locked = lock->tryLock(0);
    if (!locked && lock->error() == QLockFile::LockFailedError &&
        removeAbandonedLock(lockFilePath()))
        locked = lock->tryLock(0);
    if (locked) {
        lock_ = std::move(lock);
        return Result::Acquired;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return Result::HeldByOther;
    problem_ = QStringLiteral("%1 cannot be made (%2)")
                   .arg(lockFilePath(), lock->error() == QLockFile::PermissionError
                                            ? QStringLiteral("permission denied")
                                            : QStringLiteral("unknown error"));
    return Result::Unavailable;
}

bool SingleInstance::isHeld() const { return lock_ && lock_->isLocked(); }

} // namespace dravik
