#include "platform/system/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace dravik {

namespace {

const char *const kLockFileName = "dravik.lock";

bool usableDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// A directory under /tmp is only trusted when it is ours and closed to others; anyone could
// have made it first.
QString privateTmpDirectory()
{
    const QString path = QStringLiteral("/tmp/dravik-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(path);
    mkdir(native.constData(), 0700);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 0077) != 0)
        return {};
    return path;
}

} // namespace

QString SingleInstance::lockDirectory()
{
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

QString SingleInstance::lockFilePath() const
{
    return directory_.isEmpty() ? QString() : QDir(directory_).filePath(QLatin1String(kLockFileName));
}

SingleInstance::Result SingleInstance::tryAcquire()
{
    if (isHeld())
        return Result::Acquired;
    if (!usableDirectory(directory_))
        return Result::Unavailable;
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // 0: only a dead holder (or a reused PID running another program) counts as stale, and
    // such a lock is taken over at once. Qt opens the file close-on-exec, so processes we
    // start do not inherit its flock.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        return Result::Acquired;
    }
    return lock->error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Unavailable;
}

bool SingleInstance::isHeld() const
{
    return lock_ && lock_->isLocked();
}

} // namespace dravik
